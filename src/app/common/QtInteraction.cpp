/*
 * Puts questions to the user as modal Qt dialogs and hands back plain values. Each call picks a
 * parent window, runs its dialog until the user has finished and translates the outcome, so no
 * dialog outlives its call. A cancelled question gives an empty string for file names and an empty
 * optional for text, printer and font, while a message gives an Answer.
 */
#include "common/QtInteraction.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace tobrin {

QtInteraction::QtInteraction(QWidget* fallbackParent) : m_fallbackParent(fallbackParent) {}

// Takes the active window, then the fallback, then none, and passes over hidden ones, since a
// dialog could not stay above something that is not on the screen. The fallback is a QPointer, so
// one already destroyed counts as none.
QWidget* QtInteraction::parentWidget() const {
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (m_fallbackParent && m_fallbackParent->isVisible())
        return m_fallbackParent;
    return nullptr;
}

QString QtInteraction::titleOr(const QString& title) {
    return title.isEmpty() ? QString::fromLatin1(kDefaultTitle) : title;
}

// Blocks until the box is closed. Ok, Yes and No map straight to their answers; whatever else
// comes back is settled by the set of buttons, so the caller only gets an answer that its set
// offers.
UserInteraction::Answer QtInteraction::message(const QString& text, Buttons buttons, Icon icon,
                                               const QString& title) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(titleOr(title));
    // Messages often carry paths or names the user typed: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);

    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }

    // The default button, which Enter presses, is Ok or Yes; where there is a choice, Escape is
    // tied to the button that declines.
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }

    const int result = box.exec();
    switch (result) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel has no case of its own: it falls through to the second switch, which turns it into
    // Answer::Cancel.
    default:
        break;
    }
    // Closing the box with its close button or Escape.
    switch (buttons) {
    // A box with Ok alone leaves nothing to decline, so closing it counts as Ok.
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

// Ok with an empty box gives an empty string and Cancel gives no value, so a caller can tell the
// two apart. The text is returned as typed, without trimming.
std::optional<QString> QtInteraction::input(const QString& prompt, const QString& title,
                                            const QString& defaultText, bool password) {
    // A small dialog of our own rather than QInputDialog, whose prompt label
    // would guess at rich text.
    QDialog dialog(parentWidget());
    dialog.setWindowTitle(titleOr(title));

    auto* label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The label leads to the box, so a single "&" would be taken for a
    // mnemonic and vanish ("disk & Name.ext" showed as "disk _Name.ext").
    label->setText(QString(prompt).replace(QLatin1Char('&'), QLatin1String("&&")));

    auto* edit = new QLineEdit(&dialog);
    edit->setText(defaultText);
    // Selected, so that typing replaces the default at once.
    edit->selectAll();
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    // The buddy link also lets assistive tools name the box by its prompt.
    label->setBuddy(edit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(360);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The box belongs to the dialog, which ends with this function, so its text is handed back by
    // value.
    return edit->text();
}

// Qt wants the filters in one string, so "A (*.a)" and "B (*.b)" become "A (*.a);;B (*.b)". A
// cancelled dialog gives an empty string, here and in saveFile.
QString QtInteraction::openFile(const QString& title, const QString& dir,
                                const QStringList& filters) {
    return QFileDialog::getOpenFileName(parentWidget(), title, dir,
                                        filters.join(QStringLiteral(";;")));
}

QString QtInteraction::saveFile(const QString& title, const QString& dir,
                                const QStringList& filters) {
    // The dialog never asks to replace a file: the command that asked for the
    // name decides what an existing file means, and says so itself.
    return QFileDialog::getSaveFileName(parentWidget(), title, dir,
                                        filters.join(QStringLiteral(";;")), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// The printer object only serves the dialog and ends with this call; what the caller learns is
// limited to the values copied into the PrintChoice.
std::optional<UserInteraction::PrintChoice> QtInteraction::print(const QString& title) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parentWidget());
    dialog.setWindowTitle(titleOr(title));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;

    PrintChoice choice;
    choice.outputFile = printer.outputFileName();
    // A file name set by the dialog is the sign of printing to a file; without one, pdf stays
    // false whatever the output format is.
    choice.printToFile = !choice.outputFile.isEmpty();
    choice.pdf = choice.printToFile && printer.outputFormat() == QPrinter::PdfFormat;
    choice.printerName = printer.printerName();
    choice.copies = printer.copyCount();
    return choice;
}

// An empty family or a size of 0 or less keeps the application font's own: with a 9 point font, a
// size of 0 starts the dialog at 9 and a size of 12 at 12. Bold is taken from `initial` in each
// case.
std::optional<UserInteraction::FontChoice> QtInteraction::font(const FontChoice& initial,
                                                                const QString& title) {
    QFont start = QApplication::font();
    if (!initial.family.isEmpty())
        start.setFamily(initial.family);
    if (initial.pointSize > 0)
        start.setPointSize(initial.pointSize);
    start.setBold(initial.bold);

    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, parentWidget(), title);
    // After a cancel getFont returns the starting font, so only `ok` tells whether one was chosen.
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.pointSize(), chosen.bold()};
}

} // namespace tobrin
