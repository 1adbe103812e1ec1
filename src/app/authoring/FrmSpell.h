#pragma once

#include "authoring/SpellRun.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace tobrin {

// The spelling dialog: the misspelt word in its context, the suggestions, a
// replacement box and the six choices. The spell command asks it word by word
// and waits for each answer, as for a message box; Escape or closing the
// window is Cancel.
class FrmSpell : public QDialog, public SpellingDialog {
    Q_OBJECT
public:
    explicit FrmSpell(QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Spelling";
    // Characters of context shown on each side of the word.
    static constexpr int kContext = 80;

    // Shows the word and waits for the choice.
    spelling::Choice ask(const spelling::Misspelling& misspelling) override;
    // Shows the word; chosen() brings the answer.
    void present(const spelling::Misspelling& misspelling);

    QLabel* lblNotFound = nullptr; // "Not in Dictionary:"
    QTextEdit* txtContext = nullptr;
    QLabel* lblChange = nullptr; // "Change &To:"
    QLineEdit* txtChange = nullptr;
    QLabel* lblSuggest = nullptr; // "Suggestio&ns:"
    QListWidget* lstSuggest = nullptr;
    QPushButton* cmdIgnore = nullptr;
    QPushButton* cmdIgnoreAll = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdChangeAll = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    void chosen(const tobrin::spelling::Choice& choice);

public slots:
    void reject() override; // Escape: Cancel

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void choose(spelling::Action action);

    bool m_waiting = false;
};

} // namespace tobrin
