/*
 * Turns the command line's arguments into one absolute path or an error text, never both. It does
 * not look whether the file exists.
 */
#include "common/StartFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace tobrin {

StartFile startFileFrom(const QStringList& positionalArguments) {
    StartFile result;
    if (positionalArguments.size() > 1) {
        result.error = QString::fromLatin1(kOneBankAtATime);
        return result;
    }
    // Starting without a file is no error: both fields stay empty.
    if (positionalArguments.isEmpty() || positionalArguments.first().isEmpty())
        return result;
    const QString& argument = positionalArguments.first();
    QString path = argument;
    auto notLocal = [&] {
        result.error = QString::fromLatin1(kNotALocalFile) + argument;
        return result;
    };
    // A file name may hold a colon: only "scheme://" or "file:" at the start
    // makes an address.
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (!url.isLocalFile() || !url.host().isEmpty() || url.toLocalFile().isEmpty())
            return notLocal();
        path = url.toLocalFile();
    } else if (address.match(argument).hasMatch()) {
        return notLocal();
    }
    // In the folder /home/a, "../b/x" becomes /home/b/x.
    result.path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return result;
}

} // namespace tobrin
