#include "data/WriteFailure.h"

#include <QFileInfo>

namespace tobrin {

namespace {

constexpr int kIoError = 10;  // SQLITE_IOERR
constexpr int kDiskFull = 13; // SQLITE_FULL
// Extended codes of SQLITE_IOERR that come from reading, not writing.
constexpr int kReadError = kIoError | (1 << 8); // SQLITE_IOERR_READ
constexpr int kShortRead = kIoError | (2 << 8); // SQLITE_IOERR_SHORT_READ

int codeOf(const DbError& e) {
    bool ok = false;
    const int code = e.nativeCode().toInt(&ok);
    return ok ? code : 0;
}

} // namespace

bool isDiskFailure(const DbError& e) {
    if (e.hasEngineCode(kDiskFull))
        return true;
    const int code = codeOf(e);
    return e.hasEngineCode(kIoError) && code != kReadError && code != kShortRead;
}

DbError diskFailure(const DbError& e, const QString& shown) {
    const QString why = e.hasEngineCode(kDiskFull)
                            ? QStringLiteral("the disk is full.")
                            : QStringLiteral("the disk reported an error (input/output error).");
    return DbError(QStringLiteral("Could not write \"%1\": %2").arg(shown, why), e.nativeCode());
}

void rethrowAsFailureOf(const DbError& e, const QString& shown, const QString& scratch) {
    if (isDiskFailure(e))
        throw diskFailure(e, shown);
    if (scratch.isEmpty())
        throw;
    // The engine may name the scratch file by its full name or by its own.
    QString text = e.message();
    text.replace(QFileInfo(scratch).absoluteFilePath(), shown);
    text.replace(scratch, shown);
    text.replace(QFileInfo(scratch).fileName(), QFileInfo(shown).fileName());
    if (text == e.message())
        throw;
    throw DbError(text, e.nativeCode());
}

} // namespace tobrin
