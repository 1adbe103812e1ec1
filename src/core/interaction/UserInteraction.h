#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tobrin {

// Every question the program puts to the user goes through this interface:
// message boxes, input boxes and the file, print and font dialogs. Windows get
// the Qt implementation; tests hand them a scripted one.
class UserInteraction {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Answer { Ok, Cancel, Yes, No };

    struct PrintChoice {
        bool printToFile = false;
        QString outputFile; // set when printing to a file
        // The file is the dialog's own PDF output ("Print to File (PDF)"),
        // not a printer that writes its output to a file.
        bool pdf = false;
        QString printerName;
        int copies = 1;
    };

    struct FontChoice {
        QString family;
        int pointSize = 0;
        bool bold = false;
    };

    virtual ~UserInteraction() = default;

    // Shows `text`; the window title is `title` (the program's name when empty).
    virtual Answer message(const QString& text, Buttons buttons = Buttons::Ok,
                           Icon icon = Icon::None, const QString& title = {}) = 0;
    // Returns nothing when cancelled. `password` hides what is typed.
    virtual std::optional<QString> input(const QString& prompt, const QString& title = {},
                                         const QString& defaultText = {},
                                         bool password = false) = 0;
    // Filters are Qt filter strings such as "TB Files (*.tbd)". An empty result
    // means the dialog was cancelled.
    virtual QString openFile(const QString& title, const QString& dir,
                             const QStringList& filters) = 0;
    // The save dialog does not ask about replacing an existing file: the caller
    // decides what an existing name means.
    virtual QString saveFile(const QString& title, const QString& dir,
                             const QStringList& filters) = 0;
    virtual std::optional<PrintChoice> print(const QString& title) = 0;
    // Opens at `initial`; the window title is `title` (the system's own when
    // empty). Returns nothing when cancelled.
    virtual std::optional<FontChoice> font(const FontChoice& initial,
                                           const QString& title = {}) = 0;

    // Convenience: an information box with an OK button.
    void inform(const QString& text, const QString& title = {}) {
        message(text, Buttons::Ok, Icon::Information, title);
    }
    // Convenience: an error box showing an engine's or system's text.
    void error(const QString& text, const QString& title = {}) {
        message(text, Buttons::Ok, Icon::Critical, title);
    }
    // Convenience: OK/Cancel question; true for OK.
    bool confirm(const QString& text, const QString& title = {}) {
        return message(text, Buttons::OkCancel, Icon::Question, title) == Answer::Ok;
    }
};

} // namespace tobrin
