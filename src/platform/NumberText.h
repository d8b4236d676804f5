#pragma once

// The one reader of numbers written as text, shared by the grid's sort and the cell readers.
// It takes the separators it is told (a locale's, looked up by the caller) and never
// consults the C library's locale, so a program that has called setlocale reads the same.

#include <optional>

#include <QStringView>

namespace velt {

// Blanks and control characters (everything at or below the space) cut from both ends.
QStringView trimBlanks(QStringView text);

// Where group (thousands) separators may stand in a number's text.
enum class GroupSeparators {
    None,      // nowhere
    WholePart, // between digits of the whole part, after its first digit
    Anywhere,  // skipped wherever they stand
};

// Separators of the locale a number is read in. An empty group or minus means none.
struct NumberSeparators {
    QStringView decimal; // must not be empty
    QStringView group;
    QStringView minus; // the locale's own minus sign; '-' and '+' are always accepted
};

// [sign]digits[decimal[digits]][e|E[sign]digits], or a decimal and digits without a whole
// part; blanks around the text are ignored. Nothing when the text is not such a number or
// its value is beyond a double (a value too small for one reads as 0).
std::optional<double> readDecimalText(QStringView text, const NumberSeparators& separators,
                                      GroupSeparators groups, bool allowExponent);

// [sign]digits, a whole 32-bit number; blanks around the text are ignored.
std::optional<int> readWholeText(QStringView text, const NumberSeparators& separators, GroupSeparators groups);

} // namespace velt
