// The import window and its viewer: the window's checks and messages, the name
// box after an import, and the viewer's grid.
#include "common/WindowOpeners.h"
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "fileutil/CsvImport.h"
#include "fileutil/FrmIView.h"
#include "fileutil/FrmImport.h"
#include "fileutil/InterchangeReport.h"
#include "support/AppFixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;

namespace {

struct Fixture : test::AppFixture {
    // Built before the constructor's body runs, so the window exists before the CSV file does.
    // That is fine, since the file is named to it later, in import().
    FrmImport w{state, ui};
    QString csv;

    Fixture() {
        csv = dirs.file(QStringLiteral("questions.csv"));
        QFile f(csv);
        // Both lines have 15 values, counting the empty ones. The type is the 11th, once as "mc"
        // and once as "SA". The quoted "neon, argon" is a single value in spite of its comma. If
        // the file cannot be opened nothing is reported here, and the imports fail instead.
        if (f.open(QIODevice::WriteOnly))
            f.write("\"What is 2 + 2?\",3,4,5,,,B,,,,mc,1,,,\n"
                    "Name a noble gas,,,,,,x,,,,SA,2,\"neon, argon\",,\n");
    }

    // "&Open CSV File" answered with `path`, then the name typed and "&Begin Import".
    void import(const QString& name, const QString& path) {
        // The path is queued before the button that asks for it. The name is typed after the file
        // is chosen, so it replaces anything the box held by then.
        ui.chooseOpen(path);
        w.Command1->click();
        w.txtIname->setText(name);
        w.cmdImport->click();
    }

    // The message at the end of an import of the two questions above.
    static inline const QString kFixtureDone =
        QStringLiteral("Import Complete\n\nQuestions made: 2\nValues dropped as too long: 0");

    // Path of an imported file; the name is given with its suffix. Imports go to the application
    // directory, not to the folder of the CSV file.
    QString target(const QString& name) const {
        return state.paths.dataDir + QLatin1Char('/') + name;
    }
};

} // namespace

class TestFrmImport : public QObject {
    Q_OBJECT
private slots:
    void importsAndViews();
    void refusedNames_data();
    void refusedNames();
    void viewerGridFollowsTheWindowSize();
    void opensOneWindowAtATime();
    void importsOtherFormats_data();
    void importsOtherFormats();
    void reportsTheCounts();
    void refusesAPicture();
};

// Runs one import to the end, looks at the result in the viewer, and then tries the same name
// again to see that the existing file is not touched.
void TestFrmImport::importsAndViews() {
    Fixture f;
    QCOMPARE(f.w.lblOpen->text(), text(FrmImport::kNoFile));
    f.import(QStringLiteral("exam"), f.csv);

    const auto& open = f.ui.calls.first();
    QCOMPARE(open.text, text(FrmImport::kOpenTitle));
    QCOMPARE(open.dir, f.state.paths.dataDir);
    QCOMPARE(open.filters, QStringList{text(FrmImport::kOpenFilter)});
    QCOMPARE(f.w.lblOpen->text(), f.csv);
    QCOMPARE(f.ui.messages(), QStringList{Fixture::kFixtureDone});
    // After a success the box shows the name of the file made, suffix included. The viewer opened
    // next goes by this text.
    QCOMPARE(f.w.txtIname->text(), QStringLiteral("exam.tbd"));

    // The viewer opens on the file the box names: every field, read-only.
    f.w.cmdView->click();
    FrmIView* view = f.w.viewer();
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), text(FrmIView::kCaption));
    QStringList headings;
    for (int c = 0; c < view->GridQ->model()->columnCount(); ++c)
        headings << view->GridQ->model()->headerData(c, Qt::Horizontal).toString();
    QStringList expected;
    // The expected headings come from the list of fields itself, so a field added there is
    // expected here without a change to the test.
    for (const char* field : questionbank::kQuestionFields)
        expected << QString::fromLatin1(field);
    QCOMPARE(headings, expected);
    QCOMPARE(view->GridQ->model()->rowCount(), 2);
    // Row 1 is the second question. The cell has the whole quoted value, so the comma in it did
    // not split it. The column number follows the order of the fields and shifts if one is put in
    // before it.
    QCOMPARE(view->GridQ->model()->index(1, 17).data().toString(), QStringLiteral("neon, argon"));
    QCOMPARE(view->GridQ->editTriggers(), QAbstractItemView::NoEditTriggers);
    view->cmdQuit->click();
    QTRY_VERIFY(!f.w.viewer());

    // The same name typed again: the file exists, and stays as it was.
    f.ui.clear();
    // The bytes are read before the second import. The lambda is called at once, which lets the
    // result be const and closes the file again.
    const QByteArray before = [&] {
        QFile file(f.target(QStringLiteral("exam.tbd")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    f.import(QStringLiteral("exam"), f.csv);
    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY(f.ui.lastMessage() != text(FrmImport::kComplete));
    QCOMPARE(f.ui.calls.last().icon, UserInteraction::Icon::Critical);
    // After a refusal the box keeps what was typed, without the suffix that a success would have
    // added.
    QCOMPARE(f.w.txtIname->text(), QStringLiteral("exam"));
    QFile file(f.target(QStringLiteral("exam.tbd")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestFrmImport::refusedNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chooseFile"); // false: lblOpen keeps "Current File"
    QTest::addColumn<QString>("message"); // empty: any error text but "Import Complete"
    QTest::addColumn<QString>("made");    // the file the import makes; empty for none

    QTest::newRow("reserved name")
        << "tmshell.tpl" << true << text(questionbank::kReservedNameMessage) << "";
    // A folder in front does not get round the rule: the end of the name is what counts.
    QTest::newRow("reserved name at the end")
        << "../tmshell.tpl" << true << text(questionbank::kReservedNameMessage) << "";
    // Without ".tpl" the name becomes tmshell.tbd, which is not the reserved one, so this import
    // succeeds. The expected text is a static member and can be used without building a Fixture.
    QTest::newRow("the shell's base name is ordinary")
        << "tmshell" << true << Fixture::kFixtureDone << "tmshell.tbd";
    QTest::newRow("no file chosen") << "exam" << false << ""
                                    << "";
    QTest::newRow("empty name") << "" << true << ""
                                << "";
}

void TestFrmImport::refusedNames() {
    QFETCH(QString, name);
    QFETCH(bool, chooseFile);
    QFETCH(QString, message);
    QFETCH(QString, made);

    Fixture f;
    // Listed after the fixture is set up and before the import, so any difference comes from the
    // import.
    const QStringList before = QDir(f.state.paths.dataDir).entryList(QDir::Files);
    if (chooseFile) {
        f.import(name, f.csv);
    } else {
        // The open button is not clicked here, so no path is queued: the window has a name but no
        // file to read.
        f.w.txtIname->setText(name);
        f.w.cmdImport->click();
    }
    // Refused or done, the user is told exactly once.
    QCOMPARE(f.ui.messages().size(), 1);
    if (message.isEmpty())
        QVERIFY(f.ui.lastMessage() != text(FrmImport::kComplete));
    else
        QCOMPARE(f.ui.lastMessage(), message);

    QStringList after = QDir(f.state.paths.dataDir).entryList(QDir::Files);
    if (!made.isEmpty()) {
        // Fails if the file was not made, and otherwise takes it out of the list so that the rest
        // must equal the list from before.
        QVERIFY(after.removeOne(made));
        QCOMPARE(f.w.txtIname->text(), made);
    }
    QCOMPARE(after, before);
}

void TestFrmImport::viewerGridFollowsTheWindowSize() {
    Fixture f;
    f.import(QStringLiteral("exam"), f.csv);
    // The viewer is built directly on the imported file, without the import window's button, so
    // that its size can be set freely.
    FrmIView view(f.target(QStringLiteral("exam.tbd")), f.ui);
    // The second size is smaller than the first, so the grid has to shrink as well as grow.
    for (const QSize size : {QSize(1000, 800), QSize(640, 500)}) {
        view.resize(size);
        view.show();
        // The window system may apply a size late. The geometry below is read once the window has
        // it.
        QTRY_COMPARE(view.size(), size);
        QCOMPARE(view.GridQ->width(), qRound(size.width() * FrmIView::kGridWidthShare));
        // No empty band: the grid reaches down to the buttons, and they to the
        // window's bottom, one gap of 8 pixels apart.
        const QRect grid = view.GridQ->geometry();
        QCOMPARE(grid.top(), 8);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first row
        // below it, then the gap of 8. A grid from 8 to 107 puts the button at 116.
        QCOMPARE(view.cmdQuit->geometry().top(), grid.bottom() + 1 + 8);
        // The same sum at the lower edge: in a window 500 high the button's last row is 491, and
        // 491 + 1 + 8 is 500.
        QCOMPARE(view.cmdQuit->geometry().bottom() + 1 + 8, size.height());
        QCOMPARE(view.cmdSize->geometry().top(), view.cmdQuit->geometry().top());
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(&view)->role(), QAccessible::Dialog);
    // The narrow "Correct" column shows its whole caption.
    const QHeaderView* header = view.GridQ->horizontalHeader();
    const int correct = 7;
    // Confirms that the column is the intended one. If the fields are reordered the test stops
    // here and does not measure another column.
    QCOMPARE(view.GridQ->model()->headerData(correct, Qt::Horizontal).toString(),
             QStringLiteral("Correct"));
    QVERIFY(header->sectionSize(correct) >=
            header->fontMetrics().horizontalAdvance(QStringLiteral("Correct")));
    // One button does both: the first click maximizes the window, the second brings it back.
    view.cmdSize->click();
    QTRY_VERIFY(view.isMaximized());
    view.cmdSize->click();
    QTRY_VERIFY(!view.isMaximized());
}

void TestFrmImport::opensOneWindowAtATime() {
    test::AppFixture f;
    // Declared after the fixture, so the frame and the import window it owns are destroyed before
    // the state and ui they use.
    QWidget frame;
    openImportWindow(f.state, f.ui, &frame);
    openImportWindow(f.state, f.ui, &frame);
    // Both calls name the same frame as parent, so a second window would show up among its
    // children.
    const auto windows = frame.findChildren<FrmImport*>();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->isVisible() && !windows.first()->isModal());
    // Assistive tools hear of a dialog, not of a panel.
    QCOMPARE(QAccessible::queryAccessibleInterface(windows.first())->role(), QAccessible::Dialog);
}

void TestFrmImport::importsOtherFormats_data() {
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QStringList>("questions"); // Question fields of the new file, by DBQ
    QTest::addColumn<QStringList>("skippedLines");

    QTest::newRow("a question skipped")
        << QByteArray("// from a course export\n"
                      "::Capital::What is the capital of France? {=Paris ~London ~Rome}\n"
                      "\n"
                      "::Match::Match the animals. {=cat -> feline =dog -> canine}\n"
                      "\n"
                      "::Sky::The sky is blue. {T}\n")
        << QStringList{"What is the capital of France?", "The sky is blue."}
        << QStringList{"Line 4: "};
    // The one question cannot be taken over, so the import has nothing to store and must not leave
    // an empty bank.
    QTest::newRow("nothing importable")
        << QByteArray("::Match::Match the animals. {=cat -> feline =dog -> canine}\n")
        << QStringList{} << QStringList{"Line 1: "};
}

void TestFrmImport::importsOtherFormats() {
    QFETCH(QByteArray, gift);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, skippedLines);

    Fixture f;
    const QString path = f.dirs.file(QStringLiteral("course.gift"));
    {
        // The block closes the file, so its text is on disk before the import reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gift);
    }
    // The format is set before the file is chosen, because the button's caption and the dialog's
    // filter depend on it.
    f.w.setFormat(interchange::Format::Gift);
    QCOMPARE(f.w.cmbFormat->currentText(), QStringLiteral("GIFT"));
    QCOMPARE(f.w.Command1->text(), QStringLiteral("&Open GIFT File"));
    f.import(QStringLiteral("course"), path);

    QCOMPARE(f.ui.calls.first().filters.first(),
             interchange::fileFilter(interchange::Format::Gift));
    QCOMPARE(f.ui.messages().size(), 1);
    const QString summary = f.ui.lastMessage();
    // Whether a bank is expected follows from the row's questions. The heading, the icon, the file
    // and the name box are all checked against this one value.
    const bool made = !questions.isEmpty();
    QVERIFY2(summary.startsWith(text(made ? FrmImport::kComplete : fileutil::kNothingImported)),
             qPrintable(summary));
    QCOMPARE(f.ui.calls.last().icon,
             made ? UserInteraction::Icon::Information : UserInteraction::Icon::Warning);
    for (const QString& line : skippedLines)
        QVERIFY2(summary.contains(u'\n' + line), qPrintable(summary));

    const QString bank = f.target(QStringLiteral("course.tbd"));
    QCOMPARE(QFileInfo::exists(bank), made);
    QCOMPARE(f.w.txtIname->text(), made ? QStringLiteral("course.tbd") : QStringLiteral("course"));
    // Without a bank there is nothing to read back, and opening it below would fail.
    if (!made)
        return;
    QStringList stored;
    {
        Database db = Database::open(bank, DbKind::QuestionBank, true);
        // Declared after the database, so the query is destroyed first and does not outlive the
        // connection it uses.
        QSqlQuery q(db.connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Question FROM Question ORDER BY DBQ")));
        while (q.next())
            stored << q.value(0).toString();
    }
    QCOMPARE(stored, questions);
}

void TestFrmImport::reportsTheCounts() {
    // Two questions, the first with an answer A one character longer than the
    // 255 an answer holds; the last line short of its 15 values.
    Fixture f;
    // Writes over the fixture's CSV file, so the import below still uses the usual path.
    QFile csv(f.csv);
    QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    csv.write("q1," + QByteArray(256, 'x') + ",b,,,,a,,,,mc,,,,\n");
    // This line has 11 values and so lacks the last four. The question is still made, with those
    // fields empty.
    csv.write("q2,True,False,,,,b,,,,tf\n");
    // Closed by hand, as the object lives on to the end of the test and buffered text might
    // otherwise not be on disk when the import reads it.
    csv.close();
    f.import(QStringLiteral("exam"), f.csv);
    QCOMPARE(f.ui.messages(),
             QStringList{QStringLiteral("Import Complete\n\nQuestions made: 2\nValues dropped as "
                                        "too long: 1\nThe last question was short; its missing "
                                        "fields are empty.")});
    // Dropped values and a short last line are told in the summary but do not make it a warning,
    // since both questions were stored.
    QCOMPARE(f.ui.calls.last().icon, UserInteraction::Icon::Information);
}

void TestFrmImport::refusesAPicture() {
    Fixture f;
    const QString picture = f.dirs.file(QStringLiteral("photo.png"));
    QFile png(picture);
    QVERIFY(png.open(QIODevice::WriteOnly));
    // The length is given because the data has zero bytes in it; without it the array would end at
    // the first of them. The 20 bytes are the 8 up to the second line feed, then 4, the 4 letters
    // and 4 more.
    png.write(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20));
    png.close();
    const QStringList before = QDir(f.state.paths.dataDir).entryList(QDir::Files);
    f.import(QStringLiteral("photo"), picture);
    QCOMPARE(f.ui.messages().size(), 1);
    // The message has to name the file, so the user sees which choice was wrong.
    QVERIFY2(f.ui.lastMessage().contains(picture) &&
                 !f.ui.lastMessage().contains(text(FrmImport::kComplete)),
             qPrintable(f.ui.lastMessage()));
    QCOMPARE(QDir(f.state.paths.dataDir).entryList(QDir::Files), before);
    // The name stays as typed, as after other refused imports, and no suffix hints at a file that
    // was not made.
    QCOMPARE(f.w.txtIname->text(), QStringLiteral("photo"));
}

QTEST_MAIN(TestFrmImport)
#include "tst_frmimport.moc"
