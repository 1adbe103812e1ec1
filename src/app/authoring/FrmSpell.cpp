/*
 * Shows one misspelt word at a time and turns the user's click, key press or window closing into a
 * single signal, chosen(). present() fills the boxes and returns at once; ask() calls it and then
 * runs a local event loop until chosen() arrives, so its caller gets the answer as a return value.
 * All answers pass through choose(), which adds the text of the replacement box. The flag
 * m_waiting tells reject() and closeEvent() whether ask() is in its loop. ask() leaves the window
 * open when it returns, so the next word can appear in the same place.
 */
#include "authoring/FrmSpell.h"

#include "common/Centring.h"
#include "common/Controls.h"
#include "common/ProgramIcon.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <optional>

namespace tobrin {

using spelling::Action;
using spelling::Choice;

FrmSpell::FrmSpell(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSpell"));
    setWindowTitle(controls::text(kCaption));
    setWindowIcon(programIcon());
    setModal(true);
    centreOnFirstShow(this, parent);

    // A control with its caption above it, which names it.
    auto captioned = [this](auto* control, const char* name, const char* labelName,
                            const QString& caption) {
        control->setObjectName(QLatin1String(name));
        // The colon is removed so that a screen reader gets the bare caption as the control's
        // name.
        control->setAccessibleName(controls::spoken(caption).remove(QLatin1Char(':')));
        QLabel* l = controls::label(caption, this);
        l->setObjectName(QLatin1String(labelName));
        l->setBuddy(control);
        return l;
    };
    txtContext = new QTextEdit(this);
    lblNotFound =
        captioned(txtContext, "txtContext", "lblNotFound", QStringLiteral("Not in Dictionary:"));
    txtContext->setReadOnly(true);
    // It only shows the word in its text: a click may select, Tab passes it by.
    txtContext->setFocusPolicy(Qt::ClickFocus);
    txtContext->setAcceptRichText(false);
    txtContext->setTabChangesFocus(true);
    txtContext->setMinimumHeight(4 * fontMetrics().lineSpacing() + 12);
    txtChange = new QLineEdit(this);
    lblChange = captioned(txtChange, "txtChange", "lblChange", QStringLiteral("Change &To:"));
    lstSuggest = new QListWidget(this);
    lblSuggest = captioned(lstSuggest, "lstSuggest", "lblSuggest", QStringLiteral("Suggestio&ns:"));
    lstSuggest->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdIgnore = controls::button(QStringLiteral("cmdIgnore"), QStringLiteral("&Ignore"), this);
    cmdIgnoreAll =
        controls::button(QStringLiteral("cmdIgnoreAll"), QStringLiteral("I&gnore All"), this);
    cmdChange = controls::button(QStringLiteral("cmdChange"), QStringLiteral("&Change"), this);
    cmdChangeAll =
        controls::button(QStringLiteral("cmdChangeAll"), QStringLiteral("Change A&ll"), this);
    cmdAdd = controls::button(QStringLiteral("cmdAdd"), QStringLiteral("&Add to Dictionary"), this);
    cmdCancel = controls::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdChange->setDefault(true); // Enter takes the replacement

    const std::pair<QPushButton*, Action> actions[] = {
        {cmdIgnore, Action::Ignore},       {cmdIgnoreAll, Action::IgnoreAll},
        {cmdChange, Action::Change},       {cmdChangeAll, Action::ChangeAll},
        {cmdAdd, Action::AddToDictionary}, {cmdCancel, Action::Cancel}};
    // The action is copied into the lambda under a new name, since C++17 lets no lambda capture a
    // structured binding directly. The copy is also needed because the array is gone once the
    // constructor returns.
    for (const auto& [button, action] : actions)
        connect(button, &QPushButton::clicked, this, [this, a = action] { choose(a); });

    // A suggestion picked goes into the replacement box; a double-click or
    // Enter on it changes the word at once.
    connect(lstSuggest, &QListWidget::currentTextChanged, this, [this](const QString& s) {
        // Clearing the list in present() can report an empty current text; without this test it
        // would wipe the replacement box.
        if (!s.isEmpty())
            txtChange->setText(s);
    });
    connect(lstSuggest, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Set again because the user may have typed something else in the box since the suggestion
        // became current.
        txtChange->setText(item->text());
        choose(Action::Change);
    });

    auto* left = new QVBoxLayout;
    left->addWidget(lblNotFound);
    left->addWidget(txtContext, 1);
    left->addWidget(lblChange);
    left->addWidget(txtChange);
    left->addWidget(lblSuggest);
    left->addWidget(lstSuggest, 1);

    auto* right = new QVBoxLayout;
    // Lowers the buttons by the height of the first caption, so that the top button lines up with
    // the text box.
    right->addSpacing(lblNotFound->sizeHint().height());
    for (QPushButton* b : {cmdIgnore, cmdIgnoreAll, cmdChange, cmdChangeAll, cmdAdd})
        right->addWidget(b);
    right->addStretch();
    right->addWidget(cmdCancel);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    setTabOrder(txtChange, lstSuggest);
    resize(560, 380);
}

// Cuts a window of kContext characters on each side, limited to the text, with an ellipsis where
// something was left out. For a 300-character text with a 5-letter word at 100, from is 20 and to
// is 185: 80 characters come before the word and 185 - 100 - 5 = 80 after it. A word at 3 gives
// from 0 and no leading ellipsis.
void FrmSpell::present(const spelling::Misspelling& m) {
    // The word with some of the text around it, as plain text; the word stands out.
    const int from = std::max(0, m.start - kContext);
    const int to = std::min(static_cast<int>(m.text.size()), m.start + m.length + kContext);
    const QString before =
        (from > 0 ? QStringLiteral("\u2026") : QString()) + m.text.mid(from, m.start - from);
    const QString after = m.text.mid(m.start + m.length, to - m.start - m.length) +
                          (to < m.text.size() ? QStringLiteral("\u2026") : QString());
    txtContext->clear();
    QTextCursor cursor(txtContext->document());
    cursor.insertText(before);
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setForeground(Qt::red);
    cursor.insertText(m.word, marked);
    // An explicit empty format is passed, otherwise the text after the word would go on in bold
    // red.
    cursor.insertText(after, QTextCharFormat());
    txtContext->setTextCursor(QTextCursor(txtContext->document()));
    txtContext->moveCursor(QTextCursor::Start);
    txtContext->setAccessibleDescription(m.word);
    // Scroll the word into view.
    QTextCursor at(txtContext->document());
    // The position counts in the shown excerpt, not in the full text: before already includes the
    // ellipsis, so in the example above the word starts at 81 and not at 100.
    at.setPosition(static_cast<int>(before.size()));
    txtContext->setTextCursor(at);
    txtContext->ensureCursorVisible();

    lstSuggest->clear();
    lstSuggest->addItems(m.suggestions);
    // The box is filled after the list was cleared and refilled, so no leftover selection can
    // overwrite it. Without suggestions it holds the word itself, selected below so that typing
    // replaces it.
    txtChange->setText(m.suggestions.isEmpty() ? m.word : m.suggestions.first());
    if (!m.suggestions.isEmpty()) {
        lstSuggest->setCurrentRow(0);
        lstSuggest->setFocus();
    } else {
        txtChange->setFocus();
        txtChange->selectAll();
    }
}

Choice FrmSpell::ask(const spelling::Misspelling& misspelling) {
    present(misspelling);
    std::optional<Choice> answer;
    QEventLoop loop;
    // The lambda refers to local variables of ask(), so the connection must not outlive this call;
    // it is cut after the loop.
    const auto connection = connect(this, &FrmSpell::chosen, &loop, [&](const Choice& c) {
        answer = c;
        loop.quit();
    });
    show();
    raise();
    activateWindow();
    m_waiting = true;
    loop.exec();
    m_waiting = false;
    disconnect(connection);
    // The loop can also end without a choice, for instance when the application quits; that counts
    // as Cancel.
    return answer.value_or(Choice{Action::Cancel, {}});
}

void FrmSpell::choose(Action action) {
    emit chosen(Choice{action, txtChange->text()});
}

// quit() only asks the loop to end, so m_waiting is still true after choose() returns. The window
// is therefore hidden here only when no ask() is running, as after a plain present().
void FrmSpell::reject() {
    choose(Action::Cancel);
    if (!m_waiting)
        QDialog::reject();
}

void FrmSpell::closeEvent(QCloseEvent* event) {
    // Closing the window while a word waits answers Cancel; it is shown again
    // for the next text.
    if (m_waiting)
        choose(Action::Cancel);
    QDialog::closeEvent(event);
}

} // namespace tobrin
