#pragma once

#include <QString>
#include <array>

namespace tobrin::printprefs {

// The fonts a printed test can use, in the order the preferences list shows them.
inline constexpr std::array<const char*, 2> kFontNames = {"Arial", "Times New Roman"};

// Lengths of the preference boxes.
inline constexpr int kInstructorMax = 30;
inline constexpr int kFontSizeMax = 2;
inline constexpr int kInstructionsMax = 50;

// Stored yes/no flags.
inline constexpr qint16 kYes = -1;
inline constexpr qint16 kNo = 0;

// The caption of the font size box.
inline constexpr const char* kFontSizeCaption = "Font Size";

// The font size box as stored: a whole number, blanks around it allowed.
// Anything else throws DbError with a conversion text such as
// `Type mismatch: "ab" is not a whole number (Font Size).`
qint16 fontSizeFromText(const QString& text);

} // namespace tobrin::printprefs
