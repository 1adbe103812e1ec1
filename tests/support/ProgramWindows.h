/*
 * Builds a small question bank and a results database, then opens any window of the program by
 * name and hands it to a callback in each state worth checking. names() feeds the test rows,
 * open() turns a name into a window, and findIn() runs a check through open() and gathers what it
 * reports. open() works in stages: windows that stand alone come first, then the authoring frame
 * is made, then the bank is opened in it for the windows that need an editor. Windows made here
 * are kept in `owned` or `frame` until the fixture dies, so a visit can rely on them.
 */
#pragma once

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
#include "exams/FrmRand.h"
#include "exams/FrmTestMgt.h"
#include "exams/Prtform.h"
#include "fileutil/FrmBack.h"
#include "fileutil/FrmExport.h"
#include "fileutil/FrmFileMgt.h"
#include "fileutil/FrmIView.h"
#include "fileutil/FrmImport.h"
#include "results/FrmEG.h"
#include "results/FrmItemAnalysis.h"
#include "results/FrmPaper.h"
#include "results/FrmResp.h"
#include "results/FrmReview.h"
#include "results/FrmStudinfo.h"
#include "results/FrmStuhist.h"
#include "results/FrmTestStats.h"
#include "results/FrmUtil.h"
#include "support/AppFixture.h"
#include "support/TakingData.h"
#include "support/TestingData.h"
#include "testing/FrmBrowsers.h"
#include "testing/FrmPTOpt.h"
#include "testing/FrmTBIA.h"
#include "testing/Iatest.h"
#include "testing/Seltest.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace tobrin::test {

// Every window of the program, opened as its command opens it, for the checks
// that must hold in all of them (keys, names, Tab stops). A window whose
// panels change is visited in each of its states.
//
// The data: a bank with the test "Unit 1" (multiple choice of five answers,
// true/false, short answer); student "JS" with one finished taking of
// "Unit 1" whose three responses are stored.
struct ProgramWindows : AppFixture {
    using Visit = std::function<void(const QString& state, QWidget* window)>;

    // The members are set up in this order after the base class, so `state` is ready when the
    // results database is opened from its paths.
    QString bank = newBank();
    Database results = Database::open(state.paths.resultsDb(), DbKind::Shared);
    // Stays null until open() gets to the authoring windows, so a test of any other window never
    // makes a frame.
    std::unique_ptr<Mditb> frame;
    std::vector<std::unique_ptr<QWidget>> owned; // windows made here, closed before the frame

    ProgramWindows() {
        {
            // The inner block limits this handle to the setup: it is gone before open() lets a
            // window use the bank.
            Database db = questionbank::open(bank);
            TestingData::question(db, 1, QStringLiteral("mc"), QStringLiteral("B"), {"Unit 1"});
            TestingData::question(db, 2, QStringLiteral("tf"), QStringLiteral("A"), {"Unit 1"});
            TestingData::question(db, 3, QStringLiteral("sa"), QString(), {"Unit 1"},
                                  QStringLiteral("[Paris]"));
            db.write([&] {
                db.exec(QStringLiteral("UPDATE Question SET C = 'third', D = 'fourth', "
                                       "E = 'fifth' WHERE DBQ = 1"));
                // The questions above were put in with fixed numbers 1 to 3, so the last number on
                // record is set to match them.
                db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 3"));
            });
        }
        TestingData::student(results, QStringLiteral("JS"), QStringLiteral("Smith"),
                             QStringLiteral("Jonathan"));
        // The score agrees with the responses stored below: two Y out of three make 66.67 percent.
        // Both calls name the same student, test and number 1, which ties the responses to this
        // taking.
        TakingData::taking(results, QStringLiteral("JS"), QStringLiteral("Unit 1"), 1, 66.67, 3,
                           bank);
        TakingData::responses(results, QStringLiteral("JS"), QStringLiteral("Unit 1"), 1,
                              {QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("Y")});
        state.testType = QStringLiteral("p");
        state.randomMode = QStringLiteral("n");
    }

    ~ProgramWindows() {
        // The order matters: first the windows made here, then the editor, which is closed through
        // the frame and so needs it alive, and the frame last.
        owned.clear();
        if (frame && frame->editor())
            frame->closeEditor();
        frame.reset();
    }

    // The windows, by the names the checks report.
    static QStringList names() {
        // Each name must match a comparison in open() letter for letter. A name with no branch
        // there fails at the end of open(), and a branch whose name is not listed here gets no row
        // from addRows().
        return {"start",           "main window",     "editor",        "print test",
                "test management", "random test",     "notes",         "table view",
                "picture",         "picture viewer",  "whole picture", "test picture",
                "print size",      "spelling",        "sort",          "preferences",
                "export",          "authoring help",  "testing help",  "welcome",
                "selection",       "test window",     "test options",  "utilities",
                "students",        "statistics",      "item analysis", "history",
                "responses",       "grading",         "answer review", "paper answers",
                "browsers",        "file management", "backup",        "import",
                "import viewer"};
    }

    // The rows of a test over every window: one column, "window".
    static void addRows() {
        // Belongs in a test's data function. The window's name is both the row's label and its
        // value, so a failure report says which window it was.
        QTest::addColumn<QString>("window");
        for (const QString& w : names())
            QTest::newRow(qPrintable(w)) << w;
    }

    // What `check` finds in the window `name` in each of its states, each
    // line led by the state.
    QStringList findIn(const QString& name, const std::function<QStringList(QWidget*)>& check) {
        // A finding "no name" in the state "adding" becomes "adding: no name"; a window with a
        // single unnamed state gives the finding alone. The list is also empty when the window did
        // not open, but open() has then already recorded a test failure.
        QStringList found;
        open(name, [&](const QString& state, QWidget* w) {
            for (const QString& f : check(w))
                found << (state.isEmpty() ? f : state + QStringLiteral(": ") + f);
        });
        return found;
    }

    // Opens the window `name` and hands it to `visit` in each of its states.
    void open(const QString& name, const Visit& visit) {
        // Shows the window, waits until it is really on screen and only then calls the visitor,
        // always with the top-level window even when `w` sits inside another. A failed check
        // leaves just this lambda: the visit is skipped, and open() carries on with its next
        // statement.
        const auto shown = [&](QWidget* w, const QString& st = QString()) {
            QVERIFY2(w, qPrintable(name + QStringLiteral(" did not open")));
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w->window()));
            visit(st, w->window());
        };
        // Takes ownership at once, so the window is deleted even if a later check returns early.
        // It hands back a plain QWidget, which is why callers cast to the type they have just
        // made.
        const auto keep = [&](QWidget* w) {
            owned.emplace_back(w);
            return w;
        };

        // From here each branch returns once its window has been visited. The windows down to
        // "import viewer" need no frame and are handled before one is made.
        if (name == "start")
            return shown(keep(new FrmStart(state, ui)));
        if (name == "welcome")
            return shown(keep(new FrmTBIA(state, ui)));
        if (name == "selection") {
            // The welcome window is the one kept; the selection window is asked for after
            // takeTests(), and shown() reports it when there is none.
            auto* welcome = static_cast<FrmTBIA*>(keep(new FrmTBIA(state, ui)));
            welcome->show();
            welcome->takeTests();
            return shown(welcome->selectionWindow());
        }
        if (name == "test window") {
            // Has to be set before the window is built, because the constructor is given `state`
            // and opened() is checked straight after.
            state.currentFile = bank;
            state.timeLimit = 30; // the time left shows too
            auto* w = static_cast<Iatest*>(
                keep(new Iatest(state, QStringLiteral("Unit 1"), QStringLiteral("js"), ui)));
            QVERIFY2(w->opened(), qPrintable(ui.messages().join('\n')));
            // The questions in order: each panel once.
            for (int i = 0; i < 3; ++i) {
                // The first question is already up when the window opens, so only the second and
                // third rounds move on.
                if (i > 0)
                    w->nextQuestion();
                w->show();
                // The state's name is read from the window and not from `i`, so a report names the
                // panel really on view. isVisibleTo() leaves aside whether the window itself is on
                // screen.
                const QString panel = w->pMulti->isVisibleTo(w) ? QStringLiteral("multiple choice")
                                      : w->pTF->isVisibleTo(w)  ? QStringLiteral("true/false")
                                                                : QStringLiteral("short answer");
                shown(w, panel);
            }
            return;
        }
        if (name == "test options")
            return shown(keep(new FrmPTOpt(state, ui)));
        if (name == "testing help") {
            auto* welcome = static_cast<FrmTBIA*>(keep(new FrmTBIA(state, ui)));
            welcome->show();
            welcome->showHelp();
            return shown(welcome->helpWindow());
        }
        if (name == "utilities")
            return shown(keep(new FrmUtil(state, ui)));
        if (name == "students") {
            auto* w = static_cast<FrmStudinfo*>(keep(new FrmStudinfo(state, ui)));
            shown(w, QStringLiteral("choosing"));
            // The visitor has finished with the "choosing" state by now, since shown() calls it
            // directly; the click then turns the same window to its second state.
            w->cmdAdd->click();
            return shown(w, QStringLiteral("adding"));
        }
        if (name == "statistics")
            return shown(keep(new FrmTestStats(state, ui)));
        if (name == "item analysis") {
            auto* stats = static_cast<FrmTestStats*>(keep(new FrmTestStats(state, ui)));
            stats->show();
            stats->cmbTest->setCurrentText(QStringLiteral("Unit 1"));
            // The test has to be chosen before the click, and the analysis window is looked for
            // only after it.
            stats->cmdItemAnalysis->click();
            auto* w = stats->findChild<FrmItemAnalysis*>();
            QVERIFY(w);
            // The analysis may still be working after the click. The window is visited once it is
            // idle, and 30000 ms without that fails the test.
            QVERIFY(QTest::qWaitFor([w] { return !w->isBusy(); }, 30000));
            return shown(w);
        }
        if (name == "paper answers") {
            state.currentFile = bank;
            auto* w = static_cast<FrmPaper*>(keep(new FrmPaper(state, ui)));
            return shown(w);
        }
        if (name == "history" || name == "responses" || name == "grading" ||
            name == "answer review") {
            // Handed over as a function, not as a value: the windows below call it to learn what
            // to show, here the takings of "Unit 1".
            const auto selection = [] {
                return results::ViewSelection{
                    results::ViewSelection::Mode::Test, {}, QStringLiteral("Unit 1")};
            };
            if (name == "responses") {
                auto* w = static_cast<FrmResp*>(keep(new FrmResp(state, ui, selection)));
                QVERIFY(w->openView());
                return shown(w);
            }
            // History, answer review and grading all start from this window; the last two are
            // opened from it and visited in its place.
            auto* w = static_cast<FrmStuhist*>(keep(new FrmStuhist(state, ui, selection)));
            QVERIFY(w->openView());
            if (name == "history")
                return shown(w);
            if (name == "answer review") {
                w->show();
                return shown(w->reviewAnswers());
            }
            w->show();
            // The setup stores one taking, so row 0 is the one to grade; it is made current before
            // gradeCurrent() is called.
            w->GridQ->setCurrentIndex(w->model()->index(0, 0));
            return shown(w->gradeCurrent());
        }
        if (name == "browsers") {
            auto* w = static_cast<FrmBrowsers*>(keep(new FrmBrowsers(state, ui)));
            shown(w, QStringLiteral("choosing"));
            // The file choice is given to `ui` before the click that asks for it, so no real
            // dialog waits for a person.
            ui.chooseOpen(bank);
            w->cmdOpen->click();
            // The loopback address keeps the serving on this machine and works without a network.
            w->txtAddress->setText(QStringLiteral("127.0.0.1"));
            w->cmdStart->click();
            QVERIFY2(w->isServing(), qPrintable(ui.messages().join('\n')));
            return shown(w, QStringLiteral("serving"));
        }
        if (name == "file management")
            return shown(keep(new FrmFileMgt(state, ui)));
        if (name == "backup")
            return shown(keep(new FrmBack(state, ui)));
        if (name == "import")
            return shown(keep(new FrmImport(state, ui)));
        if (name == "import viewer")
            return shown(keep(new FrmIView(bank, ui)));

        // The authoring side: the frame, with the bank open where a window needs it.
        frame = std::make_unique<Mditb>(state, ui);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        // Visited before the bank is opened, so this is the frame without an editor. Help and
        // preferences are reached in the same condition.
        if (name == "main window")
            return shown(frame.get());
        if (name == "authoring help") {
            frame->showHelp();
            return shown(frame->helpWindow());
        }
        if (name == "preferences") {
            frame->showPreferences();
            return shown(frame->findChild<Frmopts*>());
        }
        // Everything below needs the bank open in the frame, since those windows are reached
        // through its editor or its commands.
        ui.chooseOpen(bank);
        frame->openCommand();
        FrmEdit* ed = frame->editor();
        // Stops here with the messages `ui` collected, because the branches below use `ed` without
        // checking it again.
        QVERIFY2(ed, qPrintable(ui.messages().join('\n')));
        if (name == "editor") {
            const QStringList types{"multiple choice", "true/false", "short answer"};
            for (int t = 0; t < 3; ++t) {
                // An Ok is laid ready before each click, so that a question raised by changing the
                // type does not hold up the test.
                ui.answer(UserInteraction::Answer::Ok);
                ed->optqtype[t]->click();
                // The frame is passed instead of the editor, and the state carries the question
                // type, as the frame is the same window in all three rounds.
                shown(frame.get(), types[t]);
            }
            return;
        }
        if (name == "print test") {
            frame->printEntry();
            QVERIFY(frame->printTest());
            return shown(frame->printTest());
        }
        if (name == "test management" || name == "random test") {
            ed->showTestManagement(false);
            auto* mgt = ed->findChild<FrmTestMgt*>();
            QVERIFY(mgt);
            if (name == "random test") {
                mgt->show();
                // Options 0 to 2 change what the management window itself shows and are its three
                // states below. Option 3 opens a window of its own, which is visited under its own
                // name.
                mgt->cmdOptions[3]->click();
                return shown(mgt->findChild<FrmRand*>());
            }
            const QStringList options{"selected test", "questions of a test", "new test"};
            for (int o = 0; o < 3; ++o) {
                mgt->cmdOptions[o]->click();
                shown(mgt, options[o]);
            }
            return;
        }
        if (name == "notes") {
            ed->cmdNotes->click();
            // The search starts at the frame, while the table and picture windows are looked for
            // under the editor. findChild() goes through all levels, but only below the object it
            // is called on.
            return shown(frame->findChild<FrmNote*>());
        }
        if (name == "table view") {
            ed->cmdTable->click();
            return shown(ed->findChild<FrmGridQ*>());
        }
        if (name == "picture") {
            ed->cmdPicture->click();
            return shown(ed->findChild<FrmPicedit*>());
        }
        // This window and the next three are built directly, without a command. They are given
        // `ed` and are not put in `owned`.
        if (name == "picture viewer")
            return shown(new FrmViewpic(QString(), ui, ed));
        if (name == "whole picture")
            return shown(new Frmwholepic(QString(), ui, ed));
        if (name == "test picture")
            return shown(new Frmwholetst(QString(), ui, ed));
        if (name == "print size")
            return shown(
                new FrmPrtsize(QString(), QStringLiteral("1"), QStringLiteral("1"), ui, ed));
        if (name == "spelling") {
            auto* spell = new FrmSpell(ed);
            // The window is filled by hand, with no spelling run: 0 and 3 mark "teh" at the start
            // of "teh cat", and "the" is the one suggestion.
            spell->present(
                {QStringLiteral("teh cat"), 0, 3, QStringLiteral("teh"), {QStringLiteral("the")}});
            return shown(spell);
        }
        if (name == "sort") {
            frame->showSort();
            return shown(frame->findChild<SortForm*>());
        }
        if (name == "export") {
            frame->exportCommand();
            return shown(frame->exportWindow());
        }
        // Reached only by a name that no branch above knows. The failure keeps a misspelt or
        // forgotten window from passing as one with nothing to report.
        QFAIL(qPrintable(QStringLiteral("no window named ") + name));
    }
};

} // namespace tobrin::test
