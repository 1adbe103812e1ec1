/*
 * Tests the picture window FrmPicedit, the print size preview FrmPrtsize and the viewers for a
 * picture file. The Fixture makes a question file with one question and a bitmap of known size;
 * the tests then type into the boxes, click the buttons and compare the stored row, the messages
 * and the windows that opened. FrmPicedit shares the QuestionSet with the editor, so several tests
 * check both the database and the set's current record. Changes made elsewhere are played by a
 * second opening of the same file, and answers to questions or file dialogs are scripted before
 * the click that needs them.
 */
#include "authoring/FrmPicedit.h"
#include "authoring/FrmPrtsize.h"
#include "authoring/PictureSize.h"
#include "authoring/PictureViewers.h"
#include "authoring/QuestionSet.h"
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/DefaultLocale.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;

namespace {

// A text to store and compare. Tests that draw something use the fixture's bitmap instead.
const QString kOldPic = QStringLiteral("/pictures/cell.bmp");

// A file whose question 1 has a picture printed 1.5 high and 2 wide; a red
// bitmap exactly 1 inch high and 2 inches wide (127 dpi) beside it.
struct Fixture : test::AppFixture {
    // Goes away before the folders, state and ui of the base class. Windows in the tests are
    // declared after the fixture, so they are destroyed before this set.
    std::unique_ptr<QuestionSet> set;
    QString picture;

    Fixture() {
        const QString file = dirs.file(QStringLiteral("bank.tbd"));
        // The file has to exist before the QuestionSet is opened on it.
        questionbank::createFromShell(dirs.paths.templateShell(), file);
        state.currentFile = file;
        set = std::make_unique<QuestionSet>(file);
        set->insertQuestion(QString(), QDateTime::currentDateTime());
        set->saveFields(
            1, {{QField::PicName, kOldPic}, {QField::picheight, 1.5}, {QField::picwidth, 2.0}});
        set->refresh();

        // 5000 dots per metre times 0.0254 is 127 dpi, so 254 by 127 pixels make exactly 2 by 1
        // inches. Round numbers let the tests compare inch labels without tolerance.
        QImage image(254, 127, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setDotsPerMeterX(5000);
        image.setDotsPerMeterY(5000);
        picture = dirs.file(QStringLiteral("one by two.bmp"));
        // Stops the whole run: without the bitmap, later failures would point at the windows
        // instead of at the setup.
        if (!image.save(picture, "BMP"))
            qFatal("cannot write the test picture");
    }

    // PicName, picheight, picwidth of question 1, as stored.
    QVariantList stored() {
        // Reads the row by SQL and not through the set's current record, so a value that was
        // merely left pending in memory does not pass as saved.
        QSqlQuery q = set->database().exec(
            QStringLiteral("SELECT PicName, picheight, picwidth FROM Question WHERE DBQ = 1"));
        q.next();
        return {q.value(0), q.value(1), q.value(2)};
    }
};

// Gives the child window only if there is exactly one of that type and it is visible. A second
// copy or a hidden one gives nullptr, so opening twice fails a test as well.
template <typename T> T* shownChild(QWidget* parent) {
    const auto all = parent->findChildren<T*>();
    return all.size() == 1 && all.first()->isVisible() ? all.first() : nullptr;
}

} // namespace

class TestFrmPicedit : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheStoredPicture();
    void saveKeepsWhatTheBoxesDoNotGive_data();
    void saveKeepsWhatTheBoxesDoNotGive();
    void typedSizeIsStoredAsTypedOrRefused_data();
    void typedSizeIsStoredAsTypedOrRefused();
    void sizeThatIsNoNumberSavesNothing();
    void followsTheSetAndSavesPendingBoxesIntoTheirQuestion();
    void deleteClearsAllThreeAndStaysOpen();
    void deletedQuestionKeepsTheBoxes();
    void changeElsewhereCanBeOverwritten();
    void browsePutsTheChosenPathInTheNameBox();
    void previewNeedsNameAndBothSizes_data();
    void previewNeedsNameAndBothSizes();
    void previewDrawsThePictureAtThePrintSize();
    void largePreviewStaysOnTheScreen();
    void previewReportsWhatItCannotDraw_data();
    void previewReportsWhatItCannotDraw();
    void actualSizeShowsInches();
    void viewersReportAMissingPicture_data();
    void viewersReportAMissingPicture();
};

void TestFrmPicedit::opensOnTheStoredPicture() {
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    QCOMPARE(pic.windowTitle(), QStringLiteral("Tobrin [picture]"));
    QVERIFY(pic.isModal());
    QCOMPARE(pic.txtPicName->text(), kOldPic);
    QCOMPARE(pic.txtpicheight->text(), QStringLiteral("1.5"));
    // The stored 2.0 is shown without a decimal part, while 1.5 keeps its own.
    QCOMPARE(pic.txtpicwidth->text(), QStringLiteral("2"));
    QCOMPARE(pic.cmdSave->text(), QStringLiteral("&Save "));

    // A question without a picture opens with empty boxes.
    f.set->insertQuestion(QString(), QDateTime::currentDateTime());
    FrmPicedit empty(*f.set, f.state, f.ui);
    QVERIFY(empty.txtPicName->text().isEmpty());
    QVERIFY(empty.txtpicheight->text().isEmpty());
    QVERIFY(empty.txtpicwidth->text().isEmpty());
}

void TestFrmPicedit::saveKeepsWhatTheBoxesDoNotGive_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QVariantList>("stored");
    QTest::newRow("all new") << "/pictures/leaf.bmp"
                             << "0.5"
                             << "3" << QVariantList{QStringLiteral("/pictures/leaf.bmp"), 0.5, 3.0};
    // An empty box means "leave the stored value", not "clear it". Clearing is what the Delete
    // button is for.
    QTest::newRow("empty boxes keep all") << ""
                                          << ""
                                          << "" << QVariantList{kOldPic, 1.5, 2.0};
    // Only the height is given: 1.5 becomes 0.5, while the name and the width of 2 stay.
    QTest::newRow("leading point is half an inch") << ""
                                                   << ".5"
                                                   << "" << QVariantList{kOldPic, 0.5, 2.0};
}

void TestFrmPicedit::saveKeepsWhatTheBoxesDoNotGive() {
    QFETCH(QString, name);
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QVariantList, stored);
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    QSignalSpy saved(&pic, &FrmPicedit::recordChanged);
    pic.txtPicName->setText(name);
    pic.txtpicheight->setText(height);
    pic.txtpicwidth->setText(width);
    QTest::mouseClick(pic.cmdSave, Qt::LeftButton);

    QCOMPARE(f.stored(), stored);
    // The signal comes once per save, also in the row where the boxes gave nothing new.
    QCOMPARE(saved.count(), 1);
    QVERIFY(!pic.isVisible());
    QCOMPARE(pic.result(), int(QDialog::Accepted));
    QVERIFY(f.ui.messages().isEmpty());
}

// Typed key by key into Print Height under a locale, then saved: the number
// typed is stored, or the save is refused with a message naming the box and
// the stored 1.5 stays. Never another number.
void TestFrmPicedit::typedSizeIsStoredAsTypedOrRefused_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    // 0 can stand for "refused" because a size of 0 is itself refused.
    QTest::addColumn<double>("stored"); // 0: refused
    QTest::addColumn<QString>("refusal");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const QString mismatch =
        QStringLiteral("Type mismatch: \"%1\" is not a number (Print Height).");
    QTest::newRow("en .5") << english << ".5" << 0.5 << "";
    QTest::newRow("en 2.25") << english << "2.25" << 2.25 << "";
    QTest::newRow("en 1,5") << english << "1,5" << 0.0 << mismatch.arg("1,5");
    // Refused instead of being read as either 1 or 1000, since the comma is the grouping sign in
    // this locale.
    QTest::newRow("en 1,000") << english << "1,000" << 0.0 << mismatch.arg("1,000");
    QTest::newRow("en point alone") << english << "." << 0.0 << mismatch.arg(".");
    QTest::newRow("en 0") << english << "0" << 0.0 << "Print Height must be greater than 0: \"0\"";
    QTest::newRow("de 1,5") << german << "1,5" << 1.5 << "";
    QTest::newRow("de ,5") << german << ",5" << 0.5 << "";
    // A point followed by a single digit cannot be grouping in German, so it is taken as the
    // decimal point.
    QTest::newRow("de 2.5") << german << "2.5" << 2.5 << "";
    // Could mean 1250 with grouping or 1.25 with a decimal point. As neither reading is certain,
    // it is refused.
    QTest::newRow("de 1.250 could be grouping")
        << german << "1.250" << 0.0 << mismatch.arg("1.250");
    // Grouping is refused even where the decimal comma makes the meaning clear.
    QTest::newRow("de 1.000,5") << german << "1.000,5" << 0.0 << mismatch.arg("1.000,5");
    QTest::newRow("fr 3,75") << french << "3,75" << 3.75 << "";
}

void TestFrmPicedit::typedSizeIsStoredAsTypedOrRefused() {
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, refusal);
    // Comes before the fixture and the window so that both are built under the row's locale, and
    // lives until the row is done.
    const test::DefaultLocale guard(locale);
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    // The box holds the stored 1.5, and the keys would otherwise be added to it.
    pic.txtpicheight->clear();
    QTest::keyClicks(pic.txtpicheight, typed);
    // Key clicks pass through the box's input checks, which setText() would bypass. A box that
    // silently dropped the comma would turn "1,5" into "15" and store a number nobody typed.
    QCOMPARE(pic.txtpicheight->text(), typed); // every key got in
    QTest::mouseClick(pic.cmdSave, Qt::LeftButton);

    if (refusal.isEmpty()) {
        QVERIFY2(f.ui.messages().isEmpty(), qPrintable(f.ui.lastMessage()));
        QCOMPARE(f.stored().at(1), QVariant(stored));
        QVERIFY(!pic.isVisible());
    } else {
        QCOMPARE(f.ui.lastMessage(), refusal);
        QCOMPARE(f.stored().at(1), QVariant(1.5));
        QVERIFY(pic.isVisible());
        // A refused entry stays as typed, so it can be corrected in place.
        QCOMPARE(pic.txtpicheight->text(), typed);
    }
}

void TestFrmPicedit::sizeThatIsNoNumberSavesNothing() {
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    QSignalSpy saved(&pic, &FrmPicedit::recordChanged);
    // The name and the width are valid on purpose: one bad box must hold back the whole save, not
    // just its own field.
    pic.txtPicName->setText(QStringLiteral("/pictures/leaf.bmp"));
    pic.txtpicwidth->setText(QStringLiteral("3"));
    pic.txtpicheight->setText(QStringLiteral("tall"));
    QTest::mouseClick(pic.cmdSave, Qt::LeftButton);

    QVERIFY2(f.ui.lastMessage().contains(QStringLiteral("tall")), qPrintable(f.ui.lastMessage()));
    QCOMPARE(f.stored(), (QVariantList{kOldPic, 1.5, 2.0}));
    QCOMPARE(saved.count(), 0);
    QVERIFY(pic.isVisible());

    // Cancel has to discard the typed values from the set as well as from the window. Otherwise
    // the next move of the editor could write them.
    QTest::mouseClick(pic.cmdCancel, Qt::LeftButton);
    QVERIFY(!pic.isVisible());
    QVERIFY(!f.set->isDirty()); // nothing of it is left to be saved by a later move
    QCOMPARE(f.set->text(QField::PicName), kOldPic);
    QCOMPARE(f.stored(), (QVariantList{kOldPic, 1.5, 2.0}));
}

// The editor moves while the window is open (the editor calls showRecord()
// after every move): the boxes typed so far are saved into their question,
// and the window goes on with the question the editor moved to.
void TestFrmPicedit::followsTheSetAndSavesPendingBoxesIntoTheirQuestion() {
    Fixture f;
    f.set->insertQuestion(QString(), QDateTime::currentDateTime());
    f.set->saveFields(2, {{QField::PicName, QStringLiteral("/pictures/two.bmp")}});
    // Goes back to question 1 so that the window opens there, with question 2 waiting behind it.
    f.set->moveFirst();
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    pic.txtpicwidth->setText(QStringLiteral("4"));
    // The set is already on question 2 when showRecord() runs. The window therefore has to
    // remember which question its boxes belong to, or the width of 4 would end up in question 2.
    f.set->moveNext();
    pic.showRecord();

    QCOMPARE(f.stored(), (QVariantList{kOldPic, 1.5, 4.0}));
    QCOMPARE(pic.txtPicName->text(), QStringLiteral("/pictures/two.bmp"));
    QVERIFY(pic.txtpicheight->text().isEmpty());
    QVERIFY(pic.txtpicwidth->text().isEmpty());

    // A save after the move must go to question 2 and leave the row of question 1 as it was.
    pic.txtpicheight->setText(QStringLiteral("2"));
    QTest::mouseClick(pic.cmdSave, Qt::LeftButton);
    QCOMPARE(f.set->database()
                 .scalar(QStringLiteral("SELECT picheight FROM Question WHERE DBQ = 2"))
                 .toDouble(),
             2.0);
    QCOMPARE(f.stored(), (QVariantList{kOldPic, 1.5, 4.0}));
    QVERIFY(f.ui.messages().isEmpty());
}

void TestFrmPicedit::deleteClearsAllThreeAndStaysOpen() {
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    QSignalSpy saved(&pic, &FrmPicedit::recordChanged);
    QTest::mouseClick(pic.cmdDelete, Qt::LeftButton);

    const QVariantList after = f.stored();
    // The three columns become NULL, not an empty text and zeros, which is also how a question
    // without a picture looks to the boxes.
    QVERIFY(after.at(0).isNull() && after.at(1).isNull() && after.at(2).isNull());
    QVERIFY(pic.txtPicName->text().isEmpty());
    QVERIFY(pic.txtpicheight->text().isEmpty());
    QVERIFY(pic.txtpicwidth->text().isEmpty());
    // Unlike Save, Delete leaves the window open, ready for another picture.
    QVERIFY(pic.isVisible());
    QCOMPARE(saved.count(), 1);
    QVERIFY(f.set->value(QField::PicName).isNull()); // the editor's record knows too
}

// Deleted elsewhere: what was typed goes to the clipboard, and the window goes
// on with the question that took its place (none here).
void TestFrmPicedit::deletedQuestionKeepsTheBoxes() {
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    pic.txtPicName->setText(QStringLiteral("/pictures/leaf.bmp"));
    // A second opening of the file deletes the row behind the window's back; the set still holds
    // its copy of the question until the save.
    questionbank::open(f.state.currentFile)
        .exec(QStringLiteral("DELETE FROM Question WHERE DBQ = 1"));

    QTest::mouseClick(pic.cmdSave, Qt::LeftButton);

    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY2(f.ui.lastMessage().startsWith(QStringLiteral("Question 1 no longer exists")),
             qPrintable(f.ui.lastMessage()));
    QVERIFY(f.ui.lastMessage().endsWith(text(saving::kGoneCopied)));
    // Only the box that was changed is copied. The sizes 1.5 and 2, still as loaded, are not part
    // of the text.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/pictures/leaf.bmp"));
    QVERIFY(pic.isVisible());
    // With no question left there is nothing to write to, so both buttons that write are disabled
    // while the window stays open.
    QVERIFY(!pic.cmdSave->isEnabled() && !pic.cmdDelete->isEnabled());
    QVERIFY(pic.txtPicName->text().isEmpty());
}

void TestFrmPicedit::changeElsewhereCanBeOverwritten() {
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    // The stored width is now 5, while the window loaded 2. Saving 3 is therefore a conflict, and
    // on that field alone.
    questionbank::open(f.state.currentFile)
        .exec(QStringLiteral("UPDATE Question SET picwidth = 5 WHERE DBQ = 1"));
    pic.txtpicwidth->setText(QStringLiteral("3"));

    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    f.ui.answer(UserInteraction::Answer::Yes);
    QTest::mouseClick(pic.cmdSave, Qt::LeftButton);

    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY2(f.ui.lastMessage().contains(QStringLiteral("changed it: Print Width.")),
             qPrintable(f.ui.lastMessage()));
    // Yes replaces the other program's 5 with 3; the name and the height keep their values.
    QCOMPARE(f.stored(), (QVariantList{kOldPic, 1.5, 3.0}));
    QVERIFY(!pic.isVisible());
}

void TestFrmPicedit::browsePutsTheChosenPathInTheNameBox() {
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    // One answer for one dialog. The second click below finds none left and counts as cancelled.
    f.ui.chooseOpen(f.picture);
    QTest::mouseClick(pic.cmdBrowse, Qt::LeftButton);
    QCOMPARE(pic.txtPicName->text(), f.picture);
    // Refers to an entry in the list of calls, so it is read completely before the next click:
    // another entry could move the list's contents.
    const auto& call = f.ui.calls.last();
    QCOMPARE(call.kind, ScriptedInteraction::Kind::OpenFile);
    QCOMPARE(call.text, QStringLiteral("Open File"));
    QCOMPARE(call.dir, f.dirs.paths.dataDir);
    QCOMPARE(call.filters.value(0), QStringLiteral("bitmap files (*.bmp)"));
    QVERIFY(call.filters.value(1).contains(QStringLiteral("*.png")));

    // Cancelled: the box keeps its path.
    QTest::mouseClick(pic.cmdBrowse, Qt::LeftButton);
    QCOMPARE(pic.txtPicName->text(), f.picture);
}

void TestFrmPicedit::previewNeedsNameAndBothSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("refusal"); // empty: the preview opens
    const QString missing = QStringLiteral("Picture file, Print Height & Width must be specified");
    QTest::newRow("no name") << ""
                             << "1"
                             << "2" << missing;
    // A name of spaces counts as missing, just like an empty one.
    QTest::newRow("blank name") << " "
                                << "1"
                                << "2" << missing;
    QTest::newRow("no height") << "pic"
                               << ""
                               << "2" << missing;
    // A 0 is not a missing size: it gets the message about the value and not the one about empty
    // boxes.
    QTest::newRow("0 width") << "pic"
                             << "1"
                             << "0"
                             << "Print Width must be greater than 0: \"0\"";
    // "pic" names no real picture, yet the preview opens without a message. The file is not needed
    // until the preview's own button is clicked.
    QTest::newRow(".5 height") << "pic"
                               << ".5"
                               << "2"
                               << "";
}

void TestFrmPicedit::previewNeedsNameAndBothSizes() {
    QFETCH(QString, name);
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QString, refusal);
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    pic.txtPicName->setText(name);
    pic.txtpicheight->setText(height);
    pic.txtpicwidth->setText(width);
    QTest::mouseClick(pic.cmdPreview, Qt::LeftButton);
    if (refusal.isEmpty()) {
        QVERIFY(f.ui.messages().isEmpty());
        QVERIFY(shownChild<FrmPrtsize>(&pic));
        return;
    }
    QCOMPARE(f.ui.messages(), QStringList{refusal});
    // Checks that no preview was created at all, not merely that none is visible.
    QVERIFY(pic.findChildren<FrmPrtsize*>().isEmpty());
}

void TestFrmPicedit::previewDrawsThePictureAtThePrintSize() {
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();
    pic.txtPicName->setText(f.picture);
    pic.txtpicheight->setText(QStringLiteral("1"));
    pic.txtpicwidth->setText(QStringLiteral("2"));
    QTest::mouseClick(pic.cmdPreview, Qt::LeftButton);
    FrmPrtsize* preview = shownChild<FrmPrtsize>(&pic);
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Size of Requested Print Dimensions"));
    QVERIFY(preview->isModal());
    QVERIFY(!(preview->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(preview->previewRect().isEmpty()); // nothing until "&Preview"

    QTest::mouseClick(preview->cmdPreview, Qt::LeftButton);
    QVERIFY(f.ui.messages().isEmpty());
    // The expected rectangle follows the widget's resolution, so the test holds on screens of
    // different dpi. At 96 dpi the margin is 500 * 96 / 1440 = 33.3 pixels, and the picture is 192
    // wide and 96 high.
    const double dpiX = preview->logicalDpiX();
    const double dpiY = preview->logicalDpiY();
    const QRectF r = preview->previewRect();
    QCOMPARE(r, QRectF(500 * dpiX / 1440, 500 * dpiY / 1440, 2 * dpiX, dpiY));

    // The window is sized to the picture: all of it shows, none of it behind
    // the buttons, and the window is no larger than it needs to be.
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QWidget* surface = preview->picPreview;
    // The rectangle is in the surface's coordinates, and the surface sits inside a scroll area.
    // Mapping it to the window lets it be compared with the buttons and the visible part.
    const QRect onWindow(surface->mapTo(preview, r.topLeft().toPoint()),
                         surface->mapTo(preview, r.bottomRight().toPoint()));
    // The viewport's geometry is relative to the scroll area, so the scroll area's own position is
    // added to reach window coordinates.
    QVERIFY(preview->scrPreview->viewport()
                ->geometry()
                .translated(preview->scrPreview->pos())
                .contains(onWindow));
    for (QWidget* b : {preview->cmdPreview, preview->cmdClose})
        QVERIFY(!b->geometry().intersects(onWindow));
    // Allows the margin on both sides plus some room for the frame: at 96 dpi, under 225.3 + 33.3
    // + 100 = 358.6 pixels.
    QVERIFY(preview->width() < r.right() + r.left() + 100);
    QVERIFY(preview->height() < r.bottom() + r.top() + 150);

    // The surface shows the picture inside that rectangle and nothing outside it.
    const QImage shot = surface->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    // The grabbed image is in device pixels while the rectangle is in logical ones. At a ratio of
    // 2, the logical point (100, 50) is pixel (200, 100).
    auto at = [&](double x, double y) { return shot.pixelColor(int(x * scale), int(y * scale)); };
    QCOMPARE(at(r.center().x(), r.center().y()), QColor(Qt::red));
    // Samples lie 2 pixels inside and 3 outside the edge, since the edge may fall on a fraction of
    // a pixel, such as 225.3.
    QCOMPARE(at(r.right() - 2, r.bottom() - 2), QColor(Qt::red));
    QVERIFY(at(r.right() + 3, r.center().y()) != QColor(Qt::red));
    QVERIFY(at(r.center().x(), r.bottom() + 3) != QColor(Qt::red));

    // Turns null when the preview is deleted. Closing must free it and not just hide it, or each
    // preview would pile up as a child of the picture window. The deletion may wait for the event
    // loop, hence the retry.
    QPointer<FrmPrtsize> guard(preview);
    QTest::mouseClick(preview->cmdClose, Qt::LeftButton);
    QTRY_VERIFY(!guard);
    QVERIFY(pic.isVisible());
}

// A print size larger than the screen: the window stays on the screen and the
// picture can be scrolled to.
void TestFrmPicedit::largePreviewStaysOnTheScreen() {
    Fixture f;
    // The height comes before the width here, as it does in the boxes. At 96 dpi these sizes make
    // a picture 3840 pixels wide and 2880 high.
    FrmPrtsize preview(f.picture, QStringLiteral("30"), QStringLiteral("40"), f.ui);
    preview.show();
    QTest::mouseClick(preview.cmdPreview, Qt::LeftButton);
    QVERIFY(f.ui.messages().isEmpty());
    const QRect screen = preview.screen()->availableGeometry();
    QVERIFY(preview.width() <= screen.width() && preview.height() <= screen.height());
    // The surface keeps the full size even though the window does not, which is what leaves
    // something to scroll to.
    QVERIFY(preview.picPreview->width() >= preview.previewRect().right());
    QVERIFY(preview.picPreview->height() >= preview.previewRect().bottom());
}

void TestFrmPicedit::previewReportsWhatItCannotDraw_data() {
    QTest::addColumn<QString>("name"); // empty: the test picture
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing file") << "/nowhere/cell.bmp"
                                  << "1"
                                  << "/nowhere/cell.bmp";
    QTest::newRow("height is text") << ""
                                    << "tall"
                                    << "is not a number (Print Height)";
}

void TestFrmPicedit::previewReportsWhatItCannotDraw() {
    QFETCH(QString, name);
    QFETCH(QString, height);
    QFETCH(QString, expected);
    Fixture f;
    // Built directly, without FrmPicedit and its checks, so the text height reaches the preview's
    // own parsing.
    FrmPrtsize preview(name.isEmpty() ? f.picture : name, height, QStringLiteral("2"), f.ui);
    preview.show();
    QTest::mouseClick(preview.cmdPreview, Qt::LeftButton);
    QVERIFY2(f.ui.lastMessage().contains(expected), qPrintable(f.ui.lastMessage()));
    // A failed preview leaves no rectangle behind, so nothing is drawn for it, and the window
    // stays open.
    QVERIFY(preview.previewRect().isEmpty());
    QVERIFY(preview.isVisible());
}

void TestFrmPicedit::actualSizeShowsInches() {
    Fixture f;
    FrmPicedit pic(*f.set, f.state, f.ui);
    pic.show();

    // Nothing to show for a blank name.
    pic.txtPicName->setText(QStringLiteral("  "));
    QTest::mouseClick(pic.cmdView, Qt::LeftButton);
    QVERIFY(pic.findChildren<Frmwholepic*>().isEmpty());

    pic.txtPicName->setText(f.picture);
    QTest::mouseClick(pic.cmdView, Qt::LeftButton);
    Frmwholepic* whole = shownChild<Frmwholepic>(&pic);
    QVERIFY(whole);
    QCOMPARE(whole->windowTitle(), QStringLiteral("Actual Size of Picture File"));
    QVERIFY(whole->isModal());
    QVERIFY(whole->windowState() & Qt::WindowMaximized);
    QVERIFY(f.ui.messages().isEmpty());
    QCOMPARE(whole->fraSize->title(), QStringLiteral("Actual Dimensions (Inches)"));
    // The inches come from the bitmap's own resolution, 127 / 127 = 1 and 254 / 127 = 2. The print
    // height box still says 1.5 and has no influence here.
    QCOMPARE(whole->lblHeight->text(), QStringLiteral("Actual Height = 1"));
    QCOMPARE(whole->lblWidth->text(), QStringLiteral("Actual Width = 2"));
    QCOMPARE(whole->imgPicture->pixmap().size(), QSize(254, 127)); // natural size

    QPointer<Frmwholepic> guard(whole);
    QTest::mouseClick(whole->cmdClose, Qt::LeftButton);
    QTRY_VERIFY(!guard);
}

void TestFrmPicedit::viewersReportAMissingPicture_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("caption");
    // Tells whether the viewer has the labels for height and width; for one of the three the
    // pointer is null.
    QTest::addColumn<bool>("sizeLabels");
    QTest::newRow("frmViewpic") << 0 << "View Picture" << true;
    QTest::newRow("frmwholepic") << 1 << "Actual Size of Picture File" << true;
    QTest::newRow("frmwholetst") << 2 << "Full Size of Picture" << false;
}

void TestFrmPicedit::viewersReportAMissingPicture() {
    QFETCH(int, which);
    QFETCH(QString, caption);
    QFETCH(bool, sizeLabels);
    Fixture f;
    const QString missing = f.dirs.file(QStringLiteral("gone.bmp"));
    // Held through the base class, so one set of checks serves the three viewers.
    std::unique_ptr<PictureViewer> viewer;
    switch (which) {
    case 0:
        viewer = std::make_unique<FrmViewpic>(missing, f.ui);
        break;
    case 1:
        viewer = std::make_unique<Frmwholepic>(missing, f.ui);
        break;
    default:
        viewer = std::make_unique<Frmwholetst>(missing, f.ui);
        break;
    }
    viewer->show();
    QCOMPARE(viewer->windowTitle(), caption);
    // One message by the time the window is shown. A report on loading and another on showing
    // would make two.
    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY2(f.ui.lastMessage().contains(missing), qPrintable(f.ui.lastMessage()));
    QVERIFY(!viewer->hasPicture());
    QVERIFY(viewer->imgPicture->pixmap().isNull());
    QCOMPARE(viewer->lblHeight != nullptr, sizeLabels);
    // Looks at the label only where it exists, as the pointer is null otherwise. It stays empty
    // because without a picture there is no size to give.
    if (sizeLabels)
        QVERIFY(viewer->lblHeight->text().isEmpty());
    QCOMPARE(viewer->cmdClose->text(), QStringLiteral("&Close"));
    QTest::mouseClick(viewer->cmdClose, Qt::LeftButton);
    // The viewer is still used after Close, and the unique_ptr deletes it later. Closing must
    // therefore only hide a viewer made this way.
    QVERIFY(!viewer->isVisible());
}

QTEST_MAIN(TestFrmPicedit)
#include "tst_frmpicedit.moc"
