/*
 * Drives a toolbar button group at two levels. The logic object is fed x positions and mouse
 * button flags directly, while a draw callback records each requested look, so results can be
 * compared as plain lists. The last test builds the real widget, sends it mouse events and
 * compares its pixels with the cells of its source picture. Common to both levels is the held
 * button: a press sets it, and the left release clears it and yields its number.
 */
#include "authoring/ToolbarGroup.h"
#include "authoring/ToolbarGroupLogic.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using tobrin::ToolbarGroup;
using tobrin::ToolbarGroupLogic;
using Look = ToolbarGroupLogic::Look;

Q_DECLARE_METATYPE(Look)

namespace {

// A four-button group that records every drawing.
struct Recorder {
    ToolbarGroupLogic logic{4};
    QList<QPair<int, Look>> drawn;
    Recorder() {
        // The callback captures this, so a Recorder has to stay where it was built; a copy would
        // go on appending to the first object's list.
        logic.draw = [this](int b, Look l) { drawn.append({b, l}); };
    }
    // Buttons count from 1. Button 2 gives (2 - 1) * 24 + 10 = 34, inside its cell of 25 to 48.
    static int x(int button) { return (button - 1) * 24 + 10; } // inside the button's cell
};

} // namespace

class TestToolbarGroup : public QObject {
    Q_OBJECT
private slots:
    void cellFromPointer_data();
    void cellFromPointer();
    void pressDrawsPressedAndReleaseRunsRememberedButton();
    void secondPressOnlyDrawsHeldButtonUp();
    void disabledButtonIgnoresPresses();
    void widgetCopiesSourceCellsAndRunsCommands();
};

void TestToolbarGroup::cellFromPointer_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("button"); // in a four-button group; 0 = none
    // Cells repeat every 24 pixels, but the first also takes x 0: cell 1 covers 0 to 24, cell 2
    // covers 25 to 48, cell 3 starts at 49.
    QTest::newRow("left edge") << 0 << 1 << 1;
    QTest::newRow("x 1") << 1 << 1 << 1;
    QTest::newRow("last pixel of cell 1") << 24 << 1 << 1;
    QTest::newRow("first pixel of cell 2") << 25 << 2 << 2;
    QTest::newRow("x 48") << 48 << 2 << 2;
    QTest::newRow("x 49") << 49 << 3 << 3;
    QTest::newRow("last button, its 25th column") << 96 << 4 << 4;
    // The cell number has no upper limit, while the button number does: cell 5 of a four-button
    // group is reported as button 0.
    QTest::newRow("past the last button") << 97 << 5 << 0;
}

void TestToolbarGroup::cellFromPointer() {
    QFETCH(int, x);
    QFETCH(int, cell);
    QFETCH(int, button);
    QCOMPARE(ToolbarGroupLogic::cellAt(x), cell);
    QCOMPARE(ToolbarGroupLogic(4).buttonAt(x), button);
}

void TestToolbarGroup::pressDrawsPressedAndReleaseRunsRememberedButton() {
    Recorder r;
    r.logic.press(Recorder::x(2), true);
    // Comparing the whole list also shows that no other button was redrawn.
    QCOMPARE(r.drawn, (QList<QPair<int, Look>>{{2, Look::Pressed}}));
    QCOMPARE(r.logic.held(), 2);

    // The release runs the pressed button even though the pointer moved on.
    r.drawn.clear();
    QCOMPARE(r.logic.release(true), 2);
    QCOMPARE(r.drawn, (QList<QPair<int, Look>>{{2, Look::Up}}));
    QCOMPARE(r.logic.held(), 0);

    // Nothing held: a release runs nothing; a right press holds nothing.
    r.drawn.clear();
    QCOMPARE(r.logic.release(true), 0);
    r.logic.press(Recorder::x(1), false);
    QCOMPARE(r.logic.release(false), 0);
    QVERIFY(r.drawn.isEmpty());
}

void TestToolbarGroup::secondPressOnlyDrawsHeldButtonUp() {
    Recorder r;
    r.logic.press(Recorder::x(1), true);
    r.drawn.clear();

    // While button 1 is held, a press on button 3 neither draws nor holds button 3; it only raises
    // button 1, which stays the one to run.
    r.logic.press(Recorder::x(3), true);
    QCOMPARE(r.drawn, (QList<QPair<int, Look>>{{1, Look::Up}}));
    QCOMPARE(r.logic.held(), 1);

    // A release of another mouse button does not run it; the left release does.
    QCOMPARE(r.logic.release(false), 0);
    QCOMPARE(r.logic.release(true), 1);
}

void TestToolbarGroup::disabledButtonIgnoresPresses() {
    Recorder r;
    // One letter per button, in order: E for enabled, D for disabled.
    QCOMPARE(r.logic.letters(), QStringLiteral("EEEE"));
    r.logic.setEnabled(3, false);
    QCOMPARE(r.logic.letters(), QStringLiteral("EEDE"));
    QCOMPARE(r.drawn, (QList<QPair<int, Look>>{{3, Look::Disabled}}));

    r.drawn.clear();
    r.logic.press(Recorder::x(3), true);
    QCOMPARE(r.logic.release(true), 0);
    QVERIFY(r.drawn.isEmpty());

    r.logic.setEnabled(3, true);
    QCOMPARE(r.logic.letters(), QStringLiteral("EEEE"));
    r.logic.press(Recorder::x(3), true);
    QCOMPARE(r.logic.release(true), 3);
}

void TestToolbarGroup::widgetCopiesSourceCellsAndRunsCommands() {
    using tobrin::toolbarart::Icon;
    ToolbarGroup group(QStringLiteral("pctFile"), {{Icon::NewFile, QStringLiteral("New File")},
                                                   {Icon::Open, QStringLiteral("Open")},
                                                   {Icon::BackUp, QStringLiteral("BackUp")}});
    // Three buttons at a step of 24, the last one with its full 25 columns: 73 pixels wide.
    QCOMPARE(group.size(), QSize(2 * 24 + 25, 25));
    QCOMPARE(group.tipAt(30), QStringLiteral("Open"));

    // The group's picture at button b shows the source cell of the look drawn.
    auto showsCell = [&](int button, Look look) {
        const QImage pic = group.picture().toImage();
        const QImage src = group.sourcePicture().toImage();
        // The source picture has one row per button and one column per look, each cell 25 by 25;
        // look values start at 1.
        const int lookCol = (static_cast<int>(look) - 1) * 25;
        // Columns 0..23: column 24 is overdrawn by the next button.
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 24; ++x)
                if (pic.pixel((button - 1) * 24 + x, y) !=
                    src.pixel(lookCol + x, (button - 1) * 25 + y))
                    return false;
        return true;
    };
    QVERIFY(showsCell(2, Look::Up));
    // The looks really differ, so the comparison below means something.
    QVERIFY(group.sourcePicture().toImage().copy(0, 25, 25, 25) !=
            group.sourcePicture().toImage().copy(25, 25, 25, 25));

    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QSignalSpy commands(&group, &ToolbarGroup::commandRequested);
    QTest::mousePress(&group, Qt::LeftButton, {}, QPoint(30, 12));
    QVERIFY(showsCell(2, Look::Pressed));
    // x 60 lies in cell 3 (49 to 72), yet the command must carry button 2, where the press was.
    QTest::mouseRelease(&group, Qt::LeftButton, {}, QPoint(60, 12));
    QVERIFY(showsCell(2, Look::Up));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), 2);

    group.logic().setEnabled(3, false);
    QVERIFY(showsCell(3, Look::Disabled));
}

QTEST_MAIN(TestToolbarGroup)
#include "tst_toolbargroup.moc"
