#include "authoring/PrintPreferences.h"

#include "data/DbError.h"

namespace tobrin::printprefs {

qint16 fontSizeFromText(const QString& text) {
    bool ok = false;
    const qint16 n = text.trimmed().toShort(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Type mismatch: \"%1\" is not a whole number.").arg(text));
    return n;
}

} // namespace tobrin::printprefs
