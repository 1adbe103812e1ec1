// No two controls of one window answer to the same Alt+letter: the check
// itself on small windows, then every window of the program in each state.
#include "support/Mnemonics.h"
#include "support/ProgramWindows.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tobrin;
using tobrin::test::MnemonicClashes;

namespace {

// A small window made from a list of controls, each "kind:caption" and named
// c1, c2, ... in order. Kinds: button, hidden (a hidden button), label (with a
// box as buddy, named after it with "box"), plain (a label without buddy),
// group, menu (a menu bar title; the following "entry" controls go into that
// menu), entry, doc (a button in a new inner document window), dialog (a
// button in a window of its own), shortcut (a QShortcut on the window).
struct Sketch {
    QWidget window;
    QMenuBar* bar = nullptr;
    QMdiArea* area = nullptr;
    // Declared after window, although it becomes its child: members are destroyed in reverse
    // order, so the dialog goes first and detaches itself. The other way round, window would try
    // to delete a member.
    QWidget dialog;

    explicit Sketch(const QStringList& controls) {
        auto* layout = new QVBoxLayout(&window);
        dialog.setParent(&window, Qt::Dialog);
        QMenu* menu = nullptr;
        int n = 0;
        for (const QString& c : controls) {
            // Only the first colon separates, so a caption may contain colons itself.
            const QString kind = c.section(u':', 0, 0);
            const QString caption = c.section(u':', 1);
            // Every control uses up a number, menu entries included, so expected names follow the
            // position in the list. A label's box takes the label's number and does not shift the
            // count.
            const QString name = QStringLiteral("c%1").arg(++n);
            QObject* made = nullptr;
            if (kind == "button" || kind == "hidden") {
                auto* b = new QPushButton(caption);
                layout->addWidget(b);
                // Comes after addWidget(), which gives the button its parent; shown earlier it
                // would open as a window of its own. An explicit hide also survives the show() of
                // the window.
                b->setVisible(kind == "button");
                made = b;
            } else if (kind == "label" || kind == "plain") {
                auto* l = new QLabel(caption);
                layout->addWidget(l);
                if (kind == "label") {
                    auto* box = new QLineEdit;
                    box->setObjectName(name + QStringLiteral("box"));
                    layout->addWidget(box);
                    l->setBuddy(box);
                }
                made = l;
            } else if (kind == "group") {
                auto* g = new QGroupBox(caption);
                layout->addWidget(g);
                made = g;
            } else if (kind == "menu") {
                if (!bar) {
                    bar = new QMenuBar;
                    layout->setMenuBar(bar);
                }
                menu = bar->addMenu(caption);
                // The title's caption belongs to the menu's action, so the action gets the
                // control's name at the end of the loop; the menu itself gets the same name here.
                made = menu->menuAction();
                menu->setObjectName(name);
            } else if (kind == "entry") {
                // An entry joins the latest menu, so a list must name a menu before its first
                // entry.
                made = menu->addAction(caption);
            } else if (kind == "doc") {
                if (!area) {
                    area = new QMdiArea;
                    layout->addWidget(area);
                }
                auto* b = new QPushButton(caption);
                // Each doc gets its own inner window in the one shared area.
                area->addSubWindow(b)->show();
                made = b;
            } else if (kind == "dialog") {
                auto* b = new QPushButton(caption, &dialog);
                made = b;
            } else if (kind == "shortcut") {
                made = new QShortcut(QKeySequence(caption), &window);
            }
            // A misspelt kind leaves made null and fails here with the control's text.
            QVERIFY2(made, qPrintable(c));
            made->setObjectName(name);
        }
        // Children count as visible only once their window is shown, and hidden controls are
        // expected to be left out of the check.
        window.show();
        dialog.show();
    }
};

} // namespace

class TestMnemonics : public QObject {
    Q_OBJECT
private slots:
    void clashesAreFound_data() {
        QTest::addColumn<QStringList>("controls");
        // One string per clash: the key, then each control's name and caption.
        QTest::addColumn<QStringList>("clashes");
        QTest::newRow("two buttons") << QStringList{"button:&False", "button:&Finish"}
                                     << QStringList{"Alt+F: c1 \"&False\", c2 \"&Finish\""};
        QTest::newRow("letter case") << QStringList{"button:&false", "button:&Finish"}
                                     << QStringList{"Alt+F: c1 \"&false\", c2 \"&Finish\""};
        QTest::newRow("letters apart")
            << QStringList{"button:&False", "button:F&inish"} << QStringList{};
        // "&&" shows a plain ampersand, so c1 has no letter and F belongs to c2 alone.
        QTest::newRow("doubled ampersand is a character")
            << QStringList{"button:&&File", "button:&Finish"} << QStringList{};
        QTest::newRow("two pairs")
            << QStringList{"button:&Print Test",
                           "button:Test Management &Options",
                           "button:&Test Management",
                           "button:Print Special &Instructions",
                           "button:&Ten",
                           "button:Pr&int"}
            << QStringList{"Alt+T: c3 \"&Test Management\", c5 \"&Ten\"",
                           "Alt+I: c4 \"Print Special &Instructions\", c6 \"Pr&int\""};
        // The letter of a label moves to its buddy, so the report names the box too. Without a
        // buddy, as in the next row, the letter does nothing and cannot clash.
        QTest::newRow("label with buddy")
            << QStringList{"label:&Name", "button:&New"}
            << QStringList{"Alt+N: c1 \"&Name\" (for c1box), c2 \"&New\""};
        QTest::newRow("label without buddy")
            << QStringList{"plain:&Name", "button:&New"} << QStringList{};
        QTest::newRow("hidden control")
            << QStringList{"hidden:&Next", "button:&New"} << QStringList{};
        QTest::newRow("group title") << QStringList{"group:&Type", "button:&True"}
                                     << QStringList{"Alt+T: c1 \"&Type\", c2 \"&True\""};
        QTest::newRow("menu title and button")
            << QStringList{"menu:&File", "button:&Finish"}
            << QStringList{"Alt+F: c1 \"&File\", c2 \"&Finish\""};
        QTest::newRow("entries of one menu")
            << QStringList{"menu:&File", "entry:&Open", "entry:&Order", "entry:&Close"}
            << QStringList{"menu &File: Alt+O: c2 \"&Open\", c3 \"&Order\""};
        // O occurs three times, but in separate scopes: the File menu, the Edit menu and the
        // window itself. Entries compete only within their own menu.
        QTest::newRow("entries of two menus and a button")
            << QStringList{"menu:&File", "entry:&Open", "menu:&Edit", "entry:&Order",
                           "button:&Options"}
            << QStringList{};
        QTest::newRow("window of its own")
            << QStringList{"button:&False", "dialog:&Finish"} << QStringList{};
        QTest::newRow("two documents") << QStringList{"doc:&Save", "doc:&Save"} << QStringList{};
        // Two documents may share a letter, as the row above shows, but the menu title is
        // reachable from both, so it clashes with each and all three are listed.
        QTest::newRow("frame reaches its documents")
            << QStringList{"menu:&Save", "doc:&Save", "doc:&Save"}
            << QStringList{"Alt+S: c1 \"&Save\", c2 \"&Save\", c3 \"&Save\""};
        // Shortcuts are listed after captions, so c1 stands behind c2 here although it was made
        // first.
        QTest::newRow("shortcut against caption")
            << QStringList{"shortcut:Alt+F", "button:&Finish"}
            << QStringList{"Alt+F: c2 \"&Finish\", c1 \"Alt+F\""};
    }
    void clashesAreFound() {
        QFETCH(QStringList, controls);
        QFETCH(QStringList, clashes);
        Sketch s(controls);
        QCOMPARE(MnemonicClashes::in(&s.window), clashes);
    }

    void everyWindow_data() { test::ProgramWindows::addRows(); }
    void everyWindow() {
        QFETCH(QString, window);
        test::ProgramWindows p;
        // The same check runs on the named window, and all clashes found are printed together on
        // failure.
        const QStringList found = p.findIn(window, &MnemonicClashes::in);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
