/*
 * Limits what is typed, composed or pasted into a multi-line box, checks a number box as the focus
 * comes and goes, and draws a bar of four arrow buttons. In the multi-line box each way in is
 * measured against room() beforehand, and enforceLimit, run on textChanged, cuts what still gets
 * over; m_enforcing keeps it from acting on its own cuts and on showText. The number box leaves
 * the characters to its validator and uses the reason for a focus change to decide when to select
 * everything or report a wrong text. All of them tell their owner by signals and show no message
 * themselves.
 */
#include "authoring/EditorWidgets.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace tobrin {

// ---- EditorTextBox ----------------------------------------------------------------

namespace {

// The first `n` characters of `text`, without splitting a surrogate pair.
QString fitting(const QString& text, int n) {
    if (n <= 0)
        return {};
    if (n >= text.size())
        return text;
    // Lengths here are UTF-16 units, so a character outside the basic plane takes two. With n = 3
    // and a text of "ab", such a character and "c", unit 2 is a high surrogate, and only "ab" is
    // returned.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace

EditorTextBox::EditorTextBox(const QString& name, int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), m_maxLength(maxLength) {
    setObjectName(name);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &EditorTextBox::enforceLimit);
}

void EditorTextBox::setMaxLength(int maxLength) {
    m_maxLength = maxLength;
    // A text already longer than the new limit is cut at once, and lengthLimited is emitted.
    enforceLimit();
}

int EditorTextBox::length() const {
    // characterCount() counts the document's closing paragraph mark.
    return document()->characterCount() - 1;
}

// The selection counts as free because typing or pasting replaces it: with a limit of 100, 98
// characters and 5 of them selected, 7 fit. The result is negative when showText has put in more
// than the limit.
int EditorTextBox::room() const {
    const QTextCursor c = textCursor();
    return m_maxLength - length() + (c.selectionEnd() - c.selectionStart());
}

// Shows a text whole even if it is over the limit: setPlainText emits textChanged before it
// returns, and the flag makes enforceLimit pass it by. The next textChanged after that is not
// exempt, so a text of 120 with a limit of 100 loses its end on the first edit.
void EditorTextBox::showText(const QString& text) {
    m_enforcing = true;
    setPlainText(text);
    m_enforcing = false;
}

void EditorTextBox::keyPressEvent(QKeyEvent* event) {
    if (event->text().contains(QChar(u'\0'))) {
        const QString typed = boxtext::withoutNul(event->text());
        event->accept();
        if (typed.isEmpty())
            return;
        // The copy without NUL goes through this method again, so that what is left of the key's
        // text still meets the limit below.
        QKeyEvent without(event->type(), event->key(), event->modifiers(), typed,
                          event->isAutoRepeat(), ushort(event->count()));
        keyPressEvent(&without);
        return;
    }
    if (!isReadOnly()) {
        // Stays 0 for keys that add no printable text, such as the arrows, Backspace and
        // shortcuts, so they still work in a full box. Return has to be named because its text is
        // a control character, yet it adds one paragraph mark.
        int adding = 0;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            adding = 1;
        else if (!event->text().isEmpty() && event->text().at(0).isPrint())
            adding = int(event->text().size());
        if (adding > 0 && adding > room()) {
            event->accept();
            emit lengthLimited(m_maxLength);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void EditorTextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.contains(QChar(u'\0'))) {
        QInputMethodEvent without(event->preeditString(), event->attributes());
        without.setCommitString(boxtext::withoutNul(commit), event->replacementStart(),
                                event->replacementLength());
        inputMethodEvent(&without);
        return;
    }
    if (!isReadOnly() && commit.size() > room()) {
        // Only the committed text is shortened; the text still being composed and the range to be
        // replaced are carried over. It goes straight to the base class, as it has already been
        // measured.
        QInputMethodEvent shortened(event->preeditString(), event->attributes());
        shortened.setCommitString(fitting(commit, room()), event->replacementStart(),
                                  event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&shortened);
        emit lengthLimited(m_maxLength);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void EditorTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Line breaks of other systems become one character each, as in the file.
    QString text = boxtext::withoutNul(source->text());
    // Pairs go first; with the two replacements swapped, each "\r\n" would turn into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const bool fits = text.size() <= room();
    // A new object holding plain text alone makes sure that what is inserted is the text measured
    // here, not another format from the source.
    QMimeData plain;
    plain.setText(fits ? text : fitting(text, room()));
    QPlainTextEdit::insertFromMimeData(&plain);
    if (!fits)
        emit lengthLimited(m_maxLength);
}

void EditorTextBox::enforceLimit() {
    // Only text put in by the program can get here over the limit.
    if (m_enforcing)
        return;
    const int excess = length() - m_maxLength;
    if (excess <= 0)
        return;
    // removeSelectedText emits textChanged, which would call this method again in the middle of
    // the cut.
    m_enforcing = true;
    QTextCursor cut(document());
    cut.movePosition(QTextCursor::End);
    // The cut is taken from the end: 103 characters with a limit of 100 give start = 100. If unit
    // 99 is the first half of a surrogate pair, start becomes 99 and the whole pair goes.
    int start = length() - excess;
    if (start > 0 && document()->characterAt(start - 1).isHighSurrogate())
        --start;
    cut.setPosition(start, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    m_enforcing = false;
    emit lengthLimited(m_maxLength);
}

// ---- NumberBox ------------------------------------------------------------------------

NumberBox::NumberBox(const QString& name, boxtext::NumberValidator::Kind kind, int maxLength,
                     QWidget* parent)
    : QLineEdit(parent), m_kind(kind) {
    setObjectName(name);
    setMaxLength(maxLength);
    setValidator(new boxtext::NumberValidator(kind, this));
    // A refusal with the box full is one of length; a letter is refused silently.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (text().size() >= this->maxLength())
            emit lengthLimited(this->maxLength());
    });
}

namespace {

// The focus came or went because the user (or the window) moved it, not
// because another window or a menu came up or went away.
bool movedByUser(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    // setFocus() called without a reason gives this one, so focus moved by the program counts as
    // well.
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

void NumberBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Back from another window or a menu, the cursor stays where it was.
    if (!movedByUser(event->reason()))
        return;
    selectAll();
    // The focus arrives before the press that caused it, and that press would put the cursor down
    // and undo the selection. The flag has the two mouse handlers swallow this one click; the next
    // click places the cursor as usual.
    m_clickSelects = event->reason() == Qt::MouseFocusReason;
}

QString NumberBox::caption() const {
    return m_caption.isEmpty() ? accessibleName() : m_caption;
}

// An empty box is not counted as wrong, but text the validator finds merely unfinished is.
bool NumberBox::holdsNoNumber() const {
    return !text().isEmpty() && !hasAcceptableInput();
}

void NumberBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window or a menu coming up does not leave the box.
    if (!movedByUser(event->reason()) || !holdsNoNumber())
        return;
    // Said once the focus has settled, and only while the box still shows the
    // text (a Cancel that closed the window has nothing to refuse).
    const QString left = text();
    // The box is also the context of the queued call, so the call is dropped if the box is deleted
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, left] {
            if (isVisible() && text() == left)
                emit refused(boxtext::typeMismatch(
                    left, caption(), m_kind == boxtext::NumberValidator::Kind::Whole));
        },
        Qt::QueuedConnection);
}

void NumberBox::mousePressEvent(QMouseEvent* event) {
    if (m_clickSelects && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    // A press of another button gives up the swallowing, so that its release is handled normally
    // too.
    m_clickSelects = false;
    QLineEdit::mousePressEvent(event);
}

void NumberBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_clickSelects) {
        m_clickSelects = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// A line edit has one validator at a time, so this replaces any set before; on a NumberBox it
// would remove the number check. The box owns the new one.
void keepNulOut(QLineEdit* box) {
    box->setValidator(new boxtext::NulFreeValidator(box));
}

// ---- EditorNavBar ------------------------------------------------------------------

namespace {

enum class Arrow { First, Previous, Next, Last };

// A small triangle, with a bar for the first and last buttons.
QIcon arrowIcon(Arrow arrow, const QColor& colour) {
    const qreal dpr = 2.0;
    // The pixmap has 32 by 32 device pixels, but at a ratio of 2 the painter works in 16 by 16
    // units, which the coordinates below use. Right arrows mirror left ones: x becomes 16 - x, so
    // the tip moves from 5 to 11.
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const bool left = arrow == Arrow::First || arrow == Arrow::Previous;
    const bool bar = arrow == Arrow::First || arrow == Arrow::Last;
    QPainterPath tri;
    if (left) {
        tri.moveTo(12, 3);
        tri.lineTo(12, 13);
        tri.lineTo(5, 8);
    } else {
        tri.moveTo(4, 3);
        tri.lineTo(4, 13);
        tri.lineTo(11, 8);
    }
    tri.closeSubpath();
    p.drawPath(tri);
    if (bar)
        p.drawRect(left ? QRectF(2.5, 3, 2, 10) : QRectF(11.5, 3, 2, 10));
    p.end();
    QIcon icon(pm);
    return icon;
}

} // namespace

EditorNavBar::EditorNavBar(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);

    const QColor colour = palette().color(QPalette::ButtonText);
    auto makeButton = [this, &colour](const QString& objectName, Arrow arrow, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(objectName);
        b->setIcon(arrowIcon(arrow, colour));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        // Reached with Tab like any other button; a button that leads nowhere
        // is disabled and so skipped.
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    cmdFirst = makeButton(QStringLiteral("cmdFirst"), Arrow::First, tr("First question"));
    cmdPrevious =
        makeButton(QStringLiteral("cmdPrevious"), Arrow::Previous, tr("Previous question"));
    cmdNext = makeButton(QStringLiteral("cmdNext"), Arrow::Next, tr("Next question"));
    cmdLast = makeButton(QStringLiteral("cmdLast"), Arrow::Last, tr("Last question"));

    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setTextFormat(Qt::PlainText);
    lblCaption->setAlignment(Qt::AlignCenter);
    // Room for five-digit numbers is kept from the start, so the bar need not widen as captions of
    // that size change.
    lblCaption->setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("Rec# 00000 of 00000")) + 16);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    row->addWidget(cmdFirst);
    row->addWidget(cmdPrevious);
    row->addWidget(lblCaption, 1);
    row->addWidget(cmdNext);
    row->addWidget(cmdLast);

    // A click only passes the request on; the bar keeps no position, and its owner must call
    // setPosition and setCaption after moving.
    connect(cmdFirst, &QToolButton::clicked, this, &EditorNavBar::firstRequested);
    connect(cmdPrevious, &QToolButton::clicked, this, &EditorNavBar::previousRequested);
    connect(cmdNext, &QToolButton::clicked, this, &EditorNavBar::nextRequested);
    connect(cmdLast, &QToolButton::clicked, this, &EditorNavBar::lastRequested);
}

QString EditorNavBar::caption() const {
    return lblCaption->text();
}

void EditorNavBar::setCaption(const QString& caption) {
    lblCaption->setText(caption);
}

// The position counts from 0. With 3 questions, position 0 turns off the first two buttons and
// position 2 the last two; a single question, or none, turns off all four. A position of -1 with
// questions present matches neither end and leaves all four on.
void EditorNavBar::setPosition(int position, int count) {
    cmdFirst->setEnabled(count > 0 && position != 0);
    cmdPrevious->setEnabled(count > 0 && position != 0);
    cmdNext->setEnabled(count > 0 && position != count - 1);
    cmdLast->setEnabled(count > 0 && position != count - 1);
}

} // namespace tobrin
