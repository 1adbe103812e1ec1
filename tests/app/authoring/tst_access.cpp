// Keyboard and assistive-tool access: every control is named and can be
// pressed, and Escape closes the small windows as their Close or Cancel does.
#include "authoring/FrmEdit.h"
#include "authoring/FrmGridQ.h"
#include "authoring/FrmNote.h"
#include "authoring/FrmPicedit.h"
#include "authoring/FrmPrtsize.h"
#include "authoring/FrmSpell.h"
#include "authoring/FrmStart.h"
#include "authoring/Frmopts.h"
#include "authoring/Mditb.h"
#include "authoring/PictureViewers.h"
#include "authoring/SortForm.h"
#include "common/HelpWindow.h"
#include "fileutil/FrmBack.h"
#include "fileutil/FrmExport.h"
#include "fileutil/FrmFileMgt.h"
#include "fileutil/FrmIView.h"
#include "fileutil/FrmImport.h"
#include "results/FrmStudinfo.h"
#include "results/FrmTestStats.h"
#include "results/FrmUtil.h"
#include "support/AppFixture.h"
#include "support/ProgramWindows.h"
#include "testing/FrmTBIA.h"
#include "testing/Iatest.h"
#include "testing/Seltest.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;

namespace {

struct Fixture : test::AppFixture {
    std::unique_ptr<Mditb> w;
    QString bank;

    Fixture() { w = std::make_unique<Mditb>(state, ui); }

    // Opens a bank of three multiple-choice questions in the editor.
    FrmEdit* openEditor() {
        bank = newBank();
        {
            QuestionSet set(bank);
            for (int i = 0; i < 3; ++i)
                set.insertQuestion(QString(), QDateTime::currentDateTime());
            set.saveFields(1, {{QField::QType, QStringLiteral("mc")},
                               {QField::Notes, QStringLiteral("old notes")}});
        }
        ui.chooseOpen(bank);
        w->openCommand();
        w->show();
        QApplication::setActiveWindow(w.get());
        return w->editor();
    }
};

QAccessibleInterface* accessible(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = accessible(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// Runs the default action an assistive tool would: press for a button, focus
// for a box.
void press(QWidget* w) {
    QAccessibleActionInterface* actions = accessible(w)->actionInterface();
    QVERIFY(actions);
    const QStringList names = actions->actionNames();
    const QString action = names.contains(QAccessibleActionInterface::pressAction())
                               ? QAccessibleActionInterface::pressAction()
                               : QAccessibleActionInterface::setFocusAction();
    QVERIFY2(names.contains(action), qPrintable(names.join(',')));
    actions->doAction(action);
}

// Qt's own parts of a control (a spin box's editor, a tab bar's arrows, a
// scroll area's bars, an inner window's title buttons) are its control's business.
bool partOfAControl(QWidget* w, QWidget* window) {
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
            qobject_cast<QTabBar*>(p) || qobject_cast<QAbstractItemView*>(p) ||
            p->objectName().startsWith(QLatin1String("qt_")))
            return true;
    return false;
}

// The controls of `window` (what a user or an assistive tool acts on) that
// have no accessible name.
QStringList unnamedControls(QWidget* window) {
    static const QList<QAccessible::Role> controlRoles = {
        QAccessible::PushButton,   QAccessible::CheckBox,   QAccessible::RadioButton,
        QAccessible::EditableText, QAccessible::List,       QAccessible::ComboBox,
        QAccessible::SpinBox,      QAccessible::ButtonMenu, QAccessible::Table};
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || partOfAControl(w, window))
            continue; // a hidden panel is looked at when it shows
        QAccessibleInterface* a = accessible(w);
        const bool control =
            (a && controlRoles.contains(a->role())) || (w->focusPolicy() & Qt::TabFocus);
        if (control && accessibleName(w).trimmed().isEmpty())
            out << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                                 QLatin1String(w->metaObject()->className()));
    }
    return out;
}

// What a caption shows: single "&" marks dropped, "&&" as one "&".
QString shownText(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    out = out.simplified();
    if (out.endsWith(u':'))
        out.chop(1);
    return out;
}

QString describe(QWidget* w) {
    return QStringLiteral("%1 (%2)").arg(w->objectName(),
                                         QLatin1String(w->metaObject()->className()));
}

// Controls whose accessible name leaves out what they show: a button's
// caption (a symbol such as "<" may be named in words), the caption of a
// box's label (or the name is the start of a long caption).
QStringList namesWithoutTheirText(QWidget* window) {
    QStringList out;
    const auto check = [&](QWidget* w, const QString& caption, bool label) {
        const QString shown = shownText(caption);
        const QString name = accessibleName(w).simplified();
        const bool words =
            std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (!words || name.contains(shown, Qt::CaseInsensitive) ||
            (label && !name.isEmpty() && shown.contains(name, Qt::CaseInsensitive)))
            return;
        out << QStringLiteral("%1 shows \"%2\" but is named \"%3\"").arg(describe(w), shown, name);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || partOfAControl(w, window))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            check(b, b->text(), false);
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            check(l->buddy(), l->text(), true);
    }
    return out;
}

// A read-only text the keyboard can do nothing in (no selecting, no links).
bool keyboardIdle(Qt::TextInteractionFlags flags) {
    return !(flags & (Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByKeyboard));
}

// A control takes input: it can be pressed, typed in or chosen from.
bool takesInput(QWidget* w) {
    if (!w->isEnabled())
        return false;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return !e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return !e->isReadOnly();
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        return v->selectionMode() != QAbstractItemView::NoSelection;
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w);
}

// A control shows only: a read-only text the keyboard can do nothing in, or
// a picture box with nothing in it.
bool onlyShows(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->isReadOnly() && keyboardIdle(e->textInteractionFlags());
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->isReadOnly() && keyboardIdle(e->textInteractionFlags());
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->pixmap().isNull() && l->text().isEmpty();
    return false;
}

// Radio buttons of one group share a Tab stop; the arrows move between them.
bool groupHasTabStop(QAbstractButton* b) {
    if (!qobject_cast<QRadioButton*>(b))
        return false;
    const QList<QAbstractButton*> group =
        b->group() ? b->group()->buttons()
                   : b->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(group.begin(), group.end(), [](QAbstractButton* o) {
        return qobject_cast<QRadioButton*>(o) && o->isVisible() &&
               (o->focusPolicy() & Qt::TabFocus);
    });
}

// Controls that take input but no Tab stop, and read-only texts and empty
// pictures that take one.
QStringList wrongTabStops(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || partOfAControl(w, window))
            continue;
        const bool tabStop = w->focusPolicy() & Qt::TabFocus;
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (takesInput(w) && !tabStop && !(button && groupHasTabStop(button)))
            out << describe(w) + QStringLiteral(" takes input but no Tab stop");
        else if (onlyShows(w) && tabStop)
            out << describe(w) + QStringLiteral(" only shows but takes a Tab stop");
    }
    return out;
}

// Drop-down lists whose name changes with the entry chosen.
QStringList listsNamedByTheirChoice(QWidget* window) {
    QStringList out;
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (box->window() != window || !box->isVisibleTo(window) || box->count() < 2)
            continue;
        const QString before = accessibleName(box);
        const int was = box->currentIndex();
        box->setCurrentIndex(was == 0 ? 1 : 0);
        const QString after = accessibleName(box);
        box->setCurrentIndex(was);
        if (after != before)
            out << QStringLiteral("%1 is named \"%2\", then \"%3\"")
                       .arg(describe(box), before, after);
    }
    return out;
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void everyControlHasAName() {
        Fixture f;
        FrmEdit* ed = f.openEditor();
        QVERIFY(ed);
        // All three answer panels, one after the other.
        for (int type = 0; type < 3; ++type) {
            f.ui.answer(UserInteraction::Answer::Ok);
            ed->optqtype[type]->click();
            QStringList missing = unnamedControls(ed);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        }
        const QStringList missing = unnamedControls(f.w.get());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        QCOMPARE(accessibleName(ed->txtA), QStringLiteral("Answer A"));
        QCOMPARE(accessibleName(ed->Data1->cmdNext), QStringLiteral("Next question"));
        QCOMPARE(accessibleName(f.w->pctSrch->cell(1)), QStringLiteral("Search"));

        // The preferences: each box has its own label as its name.
        f.w->showPreferences();
        auto* prefs = f.w->findChild<Frmopts*>();
        QVERIFY(prefs);
        const QStringList prefsMissing = unnamedControls(prefs);
        QVERIFY2(prefsMissing.isEmpty(), qPrintable(prefsMissing.join(", ")));
        QStringList names;
        for (QWidget* box :
             std::initializer_list<QWidget*>{prefs->txtInst, prefs->List1, prefs->txtFontsize,
                                             prefs->txtmcsi, prefs->txttfsi, prefs->txtsesi})
            names << accessibleName(box);
        QCOMPARE(names, (QStringList{"Instructor Name:", "Font Name:", "Font Size",
                                     "Multiple Choice", "True/False", "Short Answer/Essay"}));
        prefs->close();

        FrmStart start(f.state, f.ui);
        const QStringList startMissing = unnamedControls(&start);
        QVERIFY2(startMissing.isEmpty(), qPrintable(startMissing.join(", ")));
        QVERIFY(accessibleName(start.pctAuthoring) != accessibleName(start.pctTesting));

        // The instructor's windows; the student window with its frame showing.
        FrmUtil util(f.state, f.ui);
        FrmStudinfo students(f.state, f.ui);
        students.cmdAdd->click();
        FrmTestStats stats(f.state, f.ui);
        // The spelling window, showing a word.
        FrmSpell spell;
        spell.present(
            {QStringLiteral("teh cat"), 0, 3, QStringLiteral("teh"), {QStringLiteral("the")}});
        for (QWidget* w : std::initializer_list<QWidget*>{&util, &students, &stats, &spell})
            QCOMPARE(unnamedControls(w), QStringList{});
    }

    void defaultActionsWork() {
        Fixture f;
        FrmEdit* ed = f.openEditor();
        QVERIFY(ed);

        // The navigator's buttons.
        press(ed->Data1->cmdNext);
        QTRY_COMPARE(ed->Data1->caption(), QStringLiteral("Rec# 2 of 3"));
        press(ed->Data1->cmdLast);
        QTRY_COMPARE(ed->Data1->caption(), QStringLiteral("Rec# 3 of 3"));

        // An answer box takes the focus.
        f.ui.answer(UserInteraction::Answer::Ok);
        ed->optqtype[0]->click();
        press(ed->txtC);
        QTRY_VERIFY(ed->txtC->hasFocus());

        // Each toolbar button is named by its tip and runs its command.
        QStringList tips;
        for (ToolbarGroup* g :
             {f.w->pctFile, f.w->pctEdit, f.w->pctSort, f.w->pctSrch, f.w->pctExit})
            for (int b = 1; b <= g->logic().count(); ++b)
                tips << accessibleName(g->cell(b));
        QCOMPARE(tips, (QStringList{"New File", "Open", "BackUp", "Print", "Cut", "Copy", "Paste",
                                    "Sort", "Search", "Exit"}));
        f.ui.clear();
        press(f.w->pctFile->cell(3)); // BackUp, refused while a file is open
        QTRY_COMPARE(f.ui.messages(), QStringList{text(Mditb::kBackupRefused)});

        // The start pictures.
        FrmStart start(f.state, f.ui);
        start.show();
        f.ui.clear();
        press(start.pctTesting);
        QTRY_VERIFY(start.testingWindow());

        // The testing welcome and selection windows.
        FrmTBIA* welcome = start.testingWindow();
        QCOMPARE(unnamedControls(welcome), QStringList{});
        press(welcome->picTest);
        QTRY_VERIFY(welcome->selectionWindow());
        Seltest* sel = welcome->selectionWindow();
        QCOMPARE(unnamedControls(sel), QStringList{});
        QCOMPARE(accessibleName(sel->List1), QStringLiteral("Select a Test from the List Below"));
        QCOMPARE(accessibleName(sel->txtID), QStringLiteral("Enter Your I.D."));
        press(sel->txtID);
        QTRY_VERIFY(sel->txtID->hasFocus());
        welcome->close();
    }

    void escapeClosesSmallWindows_data() {
        QTest::addColumn<QString>("window");
        for (const char* w : {"sort", "help", "preferences", "picture", "table", "notes",
                              "print-size preview", "picture viewer"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void escapeClosesSmallWindows() {
        QFETCH(QString, window);
        Fixture f;
        FrmEdit* ed = f.openEditor();
        QVERIFY(ed);
        QWidget* shown = nullptr;
        if (window == QLatin1String("sort")) {
            f.w->showSort();
            shown = f.w->findChild<SortForm*>();
        } else if (window == QLatin1String("help")) {
            f.w->showHelp();
            shown = f.w->helpWindow();
        } else if (window == QLatin1String("preferences")) {
            f.w->showPreferences();
            shown = f.w->findChild<Frmopts*>();
        } else if (window == QLatin1String("picture")) {
            ed->cmdPicture->click();
            auto* pic = ed->findChild<FrmPicedit*>();
            pic->txtPicName->setText(QStringLiteral("/typed/but/not/saved.bmp"));
            shown = pic;
        } else if (window == QLatin1String("table")) {
            ed->cmdTable->click();
            shown = ed->findChild<FrmGridQ*>();
        } else if (window == QLatin1String("notes")) {
            ed->cmdNotes->click();
            auto* notes = f.w->findChild<FrmNote*>();
            notes->txtNotes->setPlainText(QStringLiteral("typed but not saved"));
            shown = notes;
        } else if (window == QLatin1String("print-size preview")) {
            shown = new FrmPrtsize(QString(), QStringLiteral("1"), QStringLiteral("1"), f.ui, ed);
            shown->setAttribute(Qt::WA_DeleteOnClose);
        } else {
            shown = new Frmwholepic(QString(), f.ui, ed);
            shown->setAttribute(Qt::WA_DeleteOnClose);
        }
        QVERIFY(shown);
        shown->show();
        QVERIFY(shown->isVisible());
        QPointer<QWidget> guard(shown);
        QWidget* focus = shown->focusWidget() ? shown->focusWidget() : shown;
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_VERIFY(!guard || !guard->isVisible());

        // As Cancel: nothing typed was saved.
        QuestionSet& set = ed->questionSet();
        set.refresh();
        QVERIFY(set.value(QField::PicName).isNull());
        QCOMPARE(set.text(QField::Notes), QStringLiteral("old notes"));
        QVERIFY(f.state.hasFile()); // the editor itself stays
    }

    // In every window of the program, in each of its states: the window says
    // it is a window or a dialog; every control has a name that includes
    // what it shows; whatever takes input has a Tab stop and what only shows
    // has none; a list keeps its name whatever is chosen in it.
    void everyWindow_data() { test::ProgramWindows::addRows(); }
    void everyWindow() {
        QFETCH(QString, window);
        test::ProgramWindows p;
        const QStringList faults = p.findIn(window, [](QWidget* w) {
            QStringList found;
            const QAccessible::Role role = accessible(w)->role();
            if (role != QAccessible::Dialog && role != QAccessible::Window)
                found << QStringLiteral("the window reports role %1, not a window or dialog")
                             .arg(int(role));
            for (const QString& c : unnamedControls(w))
                found << c + QStringLiteral(" has no name");
            return found << namesWithoutTheirText(w) << wrongTabStops(w)
                         << listsNamedByTheirChoice(w);
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // An answer option is announced with its answer: "A, Berlin".
    void answerOptionsCarryTheirAnswers() {
        test::ProgramWindows p;
        int checked = 0;
        p.open(QStringLiteral("test window"), [&](const QString& state, QWidget* w) {
            auto* test = qobject_cast<Iatest*>(w);
            QVERIFY(test);
            if (state != QLatin1String("multiple choice"))
                return;
            const QStringList answers{"first", "second", "third", "fourth", "fifth"};
            for (int i = 0; i < 5; ++i) {
                QCOMPARE(accessibleName(test->optCorr[i]),
                         QString(QChar(u'A' + i)) + QStringLiteral(", ") + answers[i]);
                ++checked;
            }
        });
        QCOMPARE(checked, 5);
    }

    void fileUtilityWindows() {
        // Named controls, and Escape closes each window as its Quit or Close.
        Fixture f;
        const QString bank = f.newBank();
        auto* fileMgt = new FrmFileMgt(f.state, f.ui);
        auto* backup = new FrmBack(f.state, f.ui);
        auto* import = new FrmImport(f.state, f.ui);
        auto* viewer = new FrmIView(bank, f.ui);
        auto* exporter = new FrmExport(f.ui, bank, {QStringLiteral("Unit 1")}, QString());
        for (QWidget* w :
             std::initializer_list<QWidget*>{fileMgt, backup, import, viewer, exporter}) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            QVERIFY2(unnamedControls(w).isEmpty(), qPrintable(unnamedControls(w).join(", ")));
            QPointer<QWidget> guard(w);
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
            QTRY_VERIFY(!guard || !guard->isVisible());
        }
        QCOMPARE(f.ui.messages(), QStringList{});
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
