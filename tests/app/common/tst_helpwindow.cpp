/*
 * Checks the help window through the text its browser renders from the pages under :/help in the
 * program's resources. It covers the first page of each half, the links between all pages, and the
 * window's position and closing.
 */
#include "common/HelpWindow.h"

#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

using tobrin::HelpWindow;

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void contentsPagesLoad_data();
    void contentsPagesLoad();
    void linksBetweenPagesResolve();
    void opensCentredOnItsWindowAndCloses();
};

void TestHelpWindow::opensCentredOnItsWindowAndCloses() {
    QWidget main;
    main.setGeometry(40, 60, 500, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The QPointer turns null when the window is destroyed, so the checks below tell a deleted
    // window from one that is merely hidden.
    QPointer<HelpWindow> help = new HelpWindow(HelpWindow::Half::Authoring, &main);
    help->resize(300, 200);
    help->show();
    // The position may settle only after show(), hence the retry; two pixels are allowed for
    // rounding of the centres.
    QTRY_VERIFY(
        (help->frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <= 2);

    QVERIFY(help->closeButton());
    help->closeButton()->click();
    QTRY_VERIFY(!help); // closed and gone

    help = new HelpWindow(HelpWindow::Half::Testing, &main);
    help->show();
    // The key goes to the browser, not the window, so Escape has to work from inside the text.
    QTest::keyClick(help->browser(), Qt::Key_Escape);
    QTRY_VERIFY(!help);
}

void TestHelpWindow::contentsPagesLoad_data() {
    QTest::addColumn<HelpWindow::Half>("half");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("authoring") << HelpWindow::Half::Authoring << "instructor password";
    QTest::newRow("testing") << HelpWindow::Half::Testing << "practice test";
}

void TestHelpWindow::contentsPagesLoad() {
    QFETCH(HelpWindow::Half, half);
    QFETCH(QString, mentions);
    HelpWindow w(half);
    const QString shown = w.browser()->toPlainText();
    QVERIFY2(shown.contains(mentions, Qt::CaseInsensitive), qPrintable(shown.left(200)));
    // Markdown is rendered, not shown as source.
    QVERIFY(!shown.contains(QStringLiteral("# ")));
}

// Every relative link of every help page leads to a page that exists, and the
// browser follows it.
void TestHelpWindow::linksBetweenPagesResolve() {
    HelpWindow w(HelpWindow::Half::Authoring);
    QTextBrowser* b = w.browser();
    int followed = 0;
    QDirIterator pages(QStringLiteral(":/help"), {QStringLiteral("*.md")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        // next() returns a path such as ":/help/x.md"; with "qrc" in front it becomes a URL.
        const QUrl page(QStringLiteral("qrc") + pages.next());
        b->setSource(page);
        QVERIFY2(!b->toPlainText().isEmpty(), qPrintable(page.toString()));
        // Links are collected first because setSource() below replaces the document whose blocks
        // are being walked.
        QStringList links;
        for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (const QString href = it.fragment().charFormat().anchorHref(); !href.isEmpty())
                    links << href;
        for (const QString& href : links) {
            const QUrl target = page.resolved(QUrl(href));
            if (target.scheme() != QLatin1String("qrc"))
                continue;
            // QFile wants the ":/" form, and path() leaves out any "#anchor".
            QVERIFY2(QFile::exists(QLatin1Char(':') + target.path()),
                     qPrintable(page.toString() + " -> " + href));
            b->setSource(target);
            QVERIFY(!b->toPlainText().isEmpty());
            ++followed;
        }
    }
    // Without this, pages lacking links would let the test pass unnoticed.
    QVERIFY(followed > 0);
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
