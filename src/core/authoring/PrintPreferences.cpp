/*
 * Turns the text of the font size box into the 16-bit number that is stored, or throws.
 */
#include "authoring/PrintPreferences.h"

#include "authoring/BoxText.h"
#include "data/DbError.h"

#include <limits>

namespace tobrin::printprefs {

qint16 fontSizeFromText(const QString& text) {
    const auto n = boxtext::toWholeNumber(text, std::numeric_limits<qint16>::min(),
                                          std::numeric_limits<qint16>::max());
    if (!n)
        throw DbError(boxtext::typeMismatch(text, QLatin1String(kFontSizeCaption), true));
    // The bounds passed above keep this cast from changing the number.
    return static_cast<qint16>(*n);
}

} // namespace tobrin::printprefs
