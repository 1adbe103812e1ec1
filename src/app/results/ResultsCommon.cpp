/*
 * Small helpers for results windows: labelled widgets, questions for an export path, and the
 * running of an export. The two path helpers do all their asking and refusing themselves and
 * return an empty string when the command should end. A caller passes a path that is not empty on
 * to runExport, which reports success or a database failure.
 */
#include "results/ResultsCommon.h"

#include "common/BusyCursor.h"
#include "common/Controls.h"
#include "data/DbError.h"
#include "results/Exports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace tobrin::resultswindows {

QLabel* plainLabel(const QString& caption, const QString& name, QWidget* parent) {
    QLabel* label = controls::label(caption, parent);
    label->setObjectName(name);
    if (!caption.isEmpty())
        label->setAccessibleName(controls::spoken(caption));
    return label;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(controls::spoken(caption));
    return b;
}

QString askExportName(UserInteraction& ui, const QString& dataDir, const QString& prompt) {
    const std::optional<QString> name = ui.input(prompt);
    // No value means cancelled and an empty text means nothing was typed; both end the command
    // without a message.
    if (!name || name->isEmpty())
        return {};
    const QString problem = results::exportNameProblem(*name);
    if (!problem.isEmpty()) {
        ui.message(problem, UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
        return {};
    }
    const QString path = QDir(dataDir).filePath(*name);
    // exists() follows a link, so it is false for a link whose target is gone. The second test
    // refuses that name too, as writing to it could create a file elsewhere.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        ui.message(QString::fromLatin1(kFileExists));
        return {};
    }
    return path;
}

QString askCsvPath(UserInteraction& ui, const QString& dir) {
    const QString title = QCoreApplication::translate("Exports", "Export as CSV");
    const QString path = results::csvExportPath(
        ui.saveFile(title, dir, {QCoreApplication::translate("Exports", "CSV files (*.csv)")}));
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path) &&
        ui.message(
            QCoreApplication::translate("Exports", "%1 already exists. Do you want to replace it?")
                .arg(QDir::toNativeSeparators(path)),
            UserInteraction::Buttons::YesNo,
            UserInteraction::Icon::Question) != UserInteraction::Answer::Yes)
        return {};
    return path;
}

bool runExport(UserInteraction& ui, const QString& path, const std::function<void()>& write) {
    try {
        // Lives only inside the try block, so it has ended before either message is shown. An
        // exception other than DbError passes on to the caller.
        BusyCursor busy;
        write();
    } catch (const DbError& e) {
        ui.error(e.message());
        return false;
    }
    ui.message(results::createdMessage(path));
    return true;
}

} // namespace tobrin::resultswindows
