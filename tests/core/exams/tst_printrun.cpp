/*
 * Checks a print run from the number of questions through to finished PDF files. A small question
 * bank is printed through a host into documents that are either fakes recording the text drawn or
 * real PDF writers. The run puts the bank into a different order for each set, and the tests check
 * that the old order returns even when the run is cancelled. For PDF output the order of calls
 * matters: printSets() draws, then commit() puts the files in place or discard() drops them.
 */
#include "authoring/QuestionSet.h"
#include "authoring/SortOrders.h"
#include "data/DbError.h"
#include "exams/PrintRun.h"
#include "exams/PrintRunPdf.h"
#include "support/AppFixture.h"
#include "support/PageSurfaceFake.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace tobrin;

namespace {

// Three questions whose scramble keys give the orders 3 1 2 (R1) and 2 3 1 (R2).
struct Bank : test::AppFixture {
    // Created after newBank() has made the file. As a member it is destroyed before the AppFixture
    // base, so the set is gone before the fixture cleans up.
    std::unique_ptr<QuestionSet> set;

    // Sorting by R1 (20, 30, 10) gives questions 3 1 2, and by R2 (30, 10, 20) gives 2 3 1. The
    // correct answers C, B, A sort to 3 2 1, so the three orders differ and a set printed in the
    // wrong one is noticed.
    Bank() {
        const QString path = newBank();
        set = std::make_unique<QuestionSet>(path);
        set->database().write([&] {
            const int r1[] = {20, 30, 10};
            const int r2[] = {30, 10, 20};
            for (int i = 0; i < 3; ++i)
                set->database().exec(
                    QStringLiteral("INSERT INTO Question (DBQ, Question, Correct, R1, R2) VALUES "
                                   "(?, ?, ?, ?, ?)"),
                    {i + 1, QStringLiteral("Question %1").arg(i + 1),
                     QStringLiteral("CBA").mid(i, 1), r1[i], r2[i]});
        });
        // The new sort order takes effect through refresh(), which also loads the questions
        // inserted above.
        set->setSource(QString(), QLatin1String(kSortOptions[0].clause)); // by correct answer
        set->refresh();
    }
};

// The number of pages of a PDF file, from its page tree.
int pdfPages(const QString& path) {
    // Gives -1 for a file that cannot be opened, is not a PDF or shows no page count, so a failure
    // cannot pass for a number of pages.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF-"))
        return -1;
    // Latin-1 maps each byte to one character, so binary parts of the file do not disturb the
    // search.
    const auto m =
        QRegularExpression(QStringLiteral("/Count (\\d+)")).match(QString::fromLatin1(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The base request of the tests; those that need another title or an answer key change their copy.
PrintRequest request(int sets) {
    PrintRequest r;
    r.heading.title = QStringLiteral("Unit 1");
    r.sets = sets;
    r.font = {QStringLiteral("Liberation Sans"), 11};
    return r;
}

} // namespace

class TestPrintRun : public QObject {
    Q_OBJECT
private slots:
    // With printSome off the text is ignored, so "5" still prints 40. Otherwise the result is
    // capped at the 40 there are.
    void questionCount_data() {
        QTest::addColumn<bool>("printSome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count"); // -1: refused
        QTest::newRow("all questions") << false << "5" << 40;
        QTest::newRow("a number") << true << "5" << 5;
        QTest::newRow("more than there are") << true << "50" << 40;
        QTest::newRow("0 is all") << true << "0" << 40;
        QTest::newRow("empty is all") << true << "" << 40;
        // The test is on the text, not the number: '-' and the blank both come before '0' in
        // character order. So " 7" means all questions and not seven.
        QTest::newRow("negative sorts below 0") << true << "-3" << 40;
        QTest::newRow("leading blank sorts below 0") << true << " 7" << 40;
        // Rounding halves up would give 3 here.
        QTest::newRow("halves to even") << true << "2.5" << 2;
        QTest::newRow("no number") << true << "ten" << -1;
    }
    void questionCount() {
        QFETCH(bool, printSome);
        QFETCH(QString, text);
        QFETCH(int, count);
        if (count < 0) {
            QVERIFY_THROWS_EXCEPTION(DbError, printrun::questionCount(40, printSome, text));
            return;
        }
        QCOMPARE(printrun::questionCount(40, printSome, text), count);
    }

    void namesDatesAndFonts() {
        QCOMPARE(printrun::printedDate(QDate(2026, 3, 14)),
                 QStringLiteral("Saturday, Mar 14, 2026"));
        // A single set gets no number. With several, "-setN" goes before the extension, which
        // keeps the case the user typed.
        QCOMPARE(printrun::pdfPaths(QStringLiteral("/t/unit"), 1), QStringList{"/t/unit.pdf"});
        QCOMPARE(printrun::pdfPaths(QStringLiteral("/t/unit.PDF"), 3),
                 (QStringList{"/t/unit-set1.PDF", "/t/unit-set2.PDF", "/t/unit-set3.PDF"}));
        PrefsRecord prefs;
        // Preferences without a font fall back to 12 point Times New Roman.
        QCOMPARE(printrun::presetFont(prefs), (PageFont{QStringLiteral("Times New Roman"), 12}));
        prefs.fontName = QStringLiteral("Arial");
        prefs.fontSize = 10;
        QCOMPARE(printrun::presetFont(prefs), (PageFont{QStringLiteral("Arial"), 10}));
    }

    // Each set is its own document from page 1 and question 1, in its own order;
    // the order before the run comes back.
    void setsAreDocumentsInScrambledOrders() {
        Bank b;
        QuestionSetPrintHost host(*b.set, QLatin1String(kSortOptions[0].description));
        FakePrintDocuments docs;
        QStringList reports;
        PrintRun run(host, request(3), [&](const QString& m) { reports << m; });
        run.printSets(docs);

        QCOMPARE(docs.sets, (QList<int>{1, 2, 3}));
        QCOMPARE(docs.complete, (QList<bool>{true, true, true}));
        // The first set keeps the current order, by correct answer; the second follows R1 and the
        // third R2.
        const QStringList orders[] = {{"Question 3", "Question 2", "Question 1"},
                                      {"Question 3", "Question 1", "Question 2"},
                                      {"Question 2", "Question 3", "Question 1"}};
        for (int s = 0; s < 3; ++s) {
            const FakePageSurface& page = *docs.surfaces[static_cast<size_t>(s)];
            QCOMPARE(page.pagesPerDocument, QList<int>{1});
            const QString text = page.texts().join(QString());
            QStringList order;
            for (const QString& number :
                 {QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3.")}) {
                // The question text starts four characters after its number begins, and "Question
                // 3" is ten characters long. Taking the text behind "1.", "2." and "3." thus gives
                // the printed order, and numbering that ran on from the set before would fail
                // here.
                const auto at = text.indexOf(number);
                QVERIFY(at >= 0);
                order << text.mid(at + 4, 10);
            }
            QCOMPARE(order, orders[s]);
        }
        // The clause, its label and the loaded rows are checked separately, since putting back the
        // clause without reloading would leave the last scramble in place.
        QCOMPARE(b.set->sortClause(), QLatin1String(kSortOptions[0].clause));
        QCOMPARE(host.sortLabel(), QLatin1String(kSortOptions[0].description));
        QCOMPARE(b.set->identifiers(), (QList<qint64>{3, 2, 1}));
        QVERIFY(reports.isEmpty());
    }

    // With more than one set the header names the set on every page, and so
    // on the answer key printed the same way; one set keeps the title alone.
    void headerNamesTheSet_data() {
        QTest::addColumn<int>("sets");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("one set") << 1 << false << "Unit 1" << QStringList{"Unit 1"};
        QTest::newRow("two sets") << 2 << false << "Unit 1"
                                  << QStringList{"Unit 1 - Set 1", "Unit 1 - Set 2"};
        QTest::newRow("answer keys of three sets")
            << 3 << true << "Unit 1"
            << QStringList{"Unit 1 - Set 1", "Unit 1 - Set 2", "Unit 1 - Set 3"};
        // Without a title the " - " separator goes too.
        QTest::newRow("no title") << 2 << false << "" << QStringList{"Set 1", "Set 2"};
    }
    void headerNamesTheSet() {
        QFETCH(int, sets);
        QFETCH(bool, answers);
        QFETCH(QString, title);
        QFETCH(QStringList, headers);
        Bank b;
        QuestionSetPrintHost host(*b.set, QString());
        FakePrintDocuments docs;
        PrintRequest r = request(sets);
        r.heading.title = title;
        r.options.answers = answers;
        // No message is expected in these runs, so any report fails the test.
        PrintRun run(host, r, [](const QString& m) { QFAIL(qPrintable(m)); });
        run.printSets(docs);
        QStringList shown;
        for (const auto& page : docs.surfaces) {
            // The header is drawn before anything else on the page, in bold, and the page number
            // follows as the second text.
            const FakePageSurface::Item first = page->items.first();
            QVERIFY(first.font.bold);
            QCOMPARE(page->texts().at(1), QStringLiteral("Page 1"));
            shown << first.text;
        }
        QCOMPARE(shown, headers);
    }

    void pdfFilesPerSet() {
        Bank b;
        QuestionSetPrintHost host(*b.set, QString());
        PdfDocuments docs(printrun::pdfPaths(b.dirs.file(QStringLiteral("unit.pdf")), 2),
                          QStringLiteral("Unit 1"));
        PrintRun run(host, request(2), [](const QString& m) { QFAIL(qPrintable(m)); });
        run.printSets(docs);
        const QStringList written = docs.commit();
        QCOMPARE(written, (QStringList{b.dirs.file(QStringLiteral("unit-set1.pdf")),
                                       b.dirs.file(QStringLiteral("unit-set2.pdf"))}));
        for (const QString& path : written) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray pdf = f.readAll();
            QVERIFY(pdf.startsWith("%PDF-"));
            // Three short questions fit on one page, so each file has a page count of 1.
            QVERIFY(pdf.contains("/Count 1"));
        }
    }

    // One file holds every set, each from a new page, as many pages as the
    // sets take on their own; a cancelled run leaves no file.
    void oneFileHoldsEverySet() {
        Bank b;
        // The nine added questions reserve enough answer space to push a set past one page. Their
        // R1 of 100 - i, from 88 to 96, places them after the first three and in falling order, 12
        // down to 4.
        b.set->database().write([&] {
            for (int i = 4; i <= 12; ++i)
                b.set->database().exec(
                    QStringLiteral("INSERT INTO Question (DBQ, Question, Correct, SpaceAns, R1, "
                                   "R2) VALUES (?, ?, 's', 4, ?, ?)"),
                    {i, QStringLiteral("Question %1").arg(i), 100 - i, i});
        });
        // The set was loaded before these rows were inserted, so it has to be read again.
        b.set->refresh();
        QuestionSetPrintHost host(*b.set, QString());
        const auto fail = [](const QString& m) { QFAIL(qPrintable(m)); };

        PdfDocuments perSet(printrun::pdfPaths(b.dirs.file(QStringLiteral("each.pdf")), 3),
                            QStringLiteral("Unit 1"));
        PrintRun(host, request(3), fail).printSets(perSet);
        // The page total of the separate files is the expected count for the combined one: sets
        // sharing a page would give fewer, a stray blank page more.
        int expected = 0;
        for (const QString& path : perSet.commit()) {
            const int pages = pdfPages(path);
            QVERIFY2(pages >= 2, qPrintable(path)); // nine questions with 4 inches each
            expected += pages;
        }

        const QString path = b.dirs.file(QStringLiteral("all.pdf"));
        PdfFileDocuments one(path, QStringLiteral("Unit 1"));
        PrintRun(host, request(3), fail).printSets(one);
        QVERIFY(!QFile::exists(path)); // not before it is complete
        QCOMPARE(one.commit(), path);
        QCOMPARE(pdfPages(path), expected);

        const QString folder = b.dirs.file(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        PdfFileDocuments cancelled(folder + QStringLiteral("/unit.pdf"), QString());
        PrintRun run(host, request(3), {});
        // Progress is also the way to cancel: an exception thrown from the callback passes out
        // through printSets(). Past half of the total, the file already holds drawn pages that
        // have to be thrown away.
        run.setProgress([](int done, int total) {
            if (done > total / 2)
                throw PrintCancelled{};
        });
        QVERIFY_THROWS_EXCEPTION(PrintCancelled, run.printSets(cancelled));
        cancelled.discard();
        // Hidden files are listed as well, so a leftover temporary file with a dotted name would
        // be found.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Cancelled during set 2: no file of the run is left, and the order is back.
    void cancelledRunLeavesNoFile() {
        Bank b;
        QuestionSetPrintHost host(*b.set, QString());
        const QString folder = b.dirs.file(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        PdfDocuments docs(printrun::pdfPaths(folder + QStringLiteral("/unit.pdf"), 3),
                          QStringLiteral("Unit 1"));
        PrintRun run(host, request(3), {});
        // The count runs on across sets: with three questions in the bank, 4 is not reached until
        // set 1 is complete. A finished file therefore has to disappear as well as the unfinished
        // one.
        run.setProgress([](int done, int) {
            if (done >= 4) // the second question of set 2
                throw PrintCancelled{};
        });
        QVERIFY_THROWS_EXCEPTION(PrintCancelled, run.printSets(docs));
        docs.discard();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The run was left by an exception while a scrambled order was active, so the order must
        // be restored on that path too.
        QCOMPARE(b.set->sortClause(), QLatin1String(kSortOptions[0].clause));
    }

    void emptySetWritesNothing() {
        // A plain fixture is used instead of Bank, so the database has no questions.
        test::AppFixture f;
        QuestionSet set(f.newBank());
        set.refresh();
        QuestionSetPrintHost host(set, QString());
        QStringList reports;
        PdfDocuments docs({f.dirs.file(QStringLiteral("empty.pdf"))}, QString());
        PrintRun run(host, request(1), [&](const QString& m) { reports << m; });
        run.printSets(docs);
        // Committing after an empty run is allowed and returns an empty list; the user gets one
        // message instead of a blank file.
        QCOMPARE(docs.commit(), QStringList());
        QCOMPARE(reports, QStringList{TestLayout::kNoQuestions});
        QVERIFY(!QFile::exists(f.dirs.file(QStringLiteral("empty.pdf"))));

        PdfFileDocuments one(f.dirs.file(QStringLiteral("one.pdf")), QString());
        PrintRun(host, request(2), [](const QString&) {}).printSets(one);
        // The one-file form returns a single path, so an empty string means that nothing was
        // written.
        QCOMPARE(one.commit(), QString());
        QVERIFY(!QFile::exists(f.dirs.file(QStringLiteral("one.pdf"))));
    }
};

// Unlike the guiless form, this main creates a GUI application object when Qt Gui is linked; Qt
// needs one to work with fonts.
QTEST_MAIN(TestPrintRun)
#include "tst_printrun.moc"
