/*
 * Tests the number readers that use a given set of separators rather than the C library's locale:
 * trimBlanks, readDecimalText and readWholeText. Each reader takes text, a NumberSeparators of
 * decimal point, group mark and minus sign, and a GroupSeparators rule that says where group marks
 * may stand. Text that breaks the rule, is malformed, or is out of range gives an empty optional,
 * never a partial value. The last test switches LC_NUMERIC to German and expects the same results,
 * restoring the locale however the test ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "platform/NumberText.h"

using namespace velt;

namespace {

// Separators in the order decimal point, group mark, minus sign: English reads "1,234.5", German
// swaps the two marks, and Swedish groups with a no-break space and writes minus as U+2212.
const NumberSeparators english{u".", u",", u"-"};
const NumberSeparators german{u",", u".", u"-"};
const NumberSeparators swedish{u",", u"\u00A0", u"\u2212"};

TEST(NumberText, TrimBlanksCutsControlsAndSpacesOnly)
{
    // Leading and trailing tabs, CR, LF, spaces and control characters such as \x01 are cut, while
    // the comma inside is kept.
    EXPECT_EQ(trimBlanks(u" \t\r\n7,5\x01 "), u"7,5");
    EXPECT_EQ(trimBlanks(u"\u00A0x\u00A0"), u"\u00A0x\u00A0") << "a no-break space is text";
    // Text made only of blanks trims to empty rather than to a single space.
    EXPECT_TRUE(trimBlanks(u"  ").isEmpty());
}

TEST(NumberText, ReadsDecimalsByTheGroupRule)
{
    using G = GroupSeparators;
    // sep is a reference, which is safe here because it only ever binds the namespace-level
    // separator constants above.
    struct Case {
        const char16_t* text;
        const NumberSeparators& sep;
        G groups;
        std::optional<double> want;
    };
    // The group rule decides the first cases: None rejects any group mark; WholePart accepts them
    // only before the decimal point, so "1," reads 1 but ",5" and "1.2,5" fail; Anywhere drops
    // them wherever they stand, so ",5" reads 5 and "1.2,5" reads 1.25. "1e400" overflows and
    // fails, while "-1e-400" underflows to negative zero. 9007199254740993 is 2^53 + 1, exactly
    // halfway between two doubles, and rounds to the even one, 2^53.
    const Case cases[] = {
        {u" 7.25 ", english, G::None, 7.25},
        {u"1,234.5", english, G::None, std::nullopt},
        {u"1,234.5", english, G::WholePart, 1234.5},
        {u"1,234.5", english, G::Anywhere, 1234.5},
        {u"1,", english, G::WholePart, 1.0},
        {u",5", english, G::WholePart, std::nullopt},
        {u",5", english, G::Anywhere, 5.0},
        {u"1.2,5", english, G::WholePart, std::nullopt},
        {u"1.2,5", english, G::Anywhere, 1.25},
        {u"1.234,50", german, G::Anywhere, 1234.5},
        {u"1,5.0", german, G::WholePart, std::nullopt},
        {u"-1\u00A0234,5", swedish, G::WholePart, -1234.5},
        {u"\u22127,5", swedish, G::None, -7.5},
        {u"+.5", english, G::None, 0.5},
        {u"5.", english, G::None, 5.0},
        {u".", english, G::None, std::nullopt},
        {u"-", english, G::None, std::nullopt},
        {u"1..5", english, G::None, std::nullopt},
        {u"1 5", english, G::None, std::nullopt},
        // Exponents, in every locale and with groups before them.
        {u"1e3", english, G::None, 1000.0},
        {u"2.5E-3", english, G::None, 0.0025},
        {u"1,234e2", english, G::WholePart, 123400.0},
        {u"7,5e0", german, G::Anywhere, 7.5},
        {u"1e", english, G::None, std::nullopt},
        {u"1e+", english, G::None, std::nullopt},
        {u"1e400", english, G::None, std::nullopt},
        {u"-1e-400", english, G::None, -0.0},
        {u"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         english, G::None, 0.0},
        {u"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
         english, G::None, std::nullopt},
        // More digits than the fast path holds: correctly rounded all the same.
        {u"0.1000000000000000055511151231257827", english, G::None, 0.1},
        {u"123,456,789,012,345,678", english, G::WholePart, 123456789012345678.0},
        {u"9007199254740993", english, G::None, 9007199254740992.0},
        {u"0.000000000000000000000000000075", english, G::None, 7.5e-29},
    };
    for (const Case& c : cases) {
        const QStringView text(c.text);
        // The trace names the text and the numeric group rule, so a failure shows which row of the
        // table broke.
        SCOPED_TRACE(text.toString().toStdString() + " groups " + std::to_string(int(c.groups)));
        // The last argument allows an exponent; the check after the loop shows that false rejects
        // "1e3".
        const std::optional<double> got = readDecimalText(text, c.sep, c.groups, true);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
            // 0.0 and -0.0 compare equal, so only the sign bit tells the underflow cases apart.
            EXPECT_EQ(std::signbit(*got), std::signbit(*c.want));
        }
    }
    EXPECT_FALSE(readDecimalText(u"1e3", english, G::None, false)) << "exponent not allowed";
}

TEST(NumberText, ReadsWholeNumbersWithin32Bits)
{
    // The leading blank is trimmed and every comma is dropped under Anywhere, giving 123456789.
    EXPECT_EQ(readWholeText(u" 123,456,789", english, GroupSeparators::Anywhere), 123456789);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int, so the
    // smallest 32-bit value is built from the largest.
    EXPECT_EQ(readWholeText(u"-2147483648", english, GroupSeparators::None), -2147483647 - 1);
    EXPECT_EQ(readWholeText(u"\u22125", swedish, GroupSeparators::None), -5);
    // One past the largest 32-bit value is rejected instead of wrapping.
    EXPECT_FALSE(readWholeText(u"2147483648", english, GroupSeparators::None));
    EXPECT_FALSE(readWholeText(u"1,234", english, GroupSeparators::None));
    EXPECT_FALSE(readWholeText(u",1", english, GroupSeparators::WholePart));
    // With default-constructed separators, U+2212 is not accepted as a minus sign, so the text
    // fails.
    EXPECT_FALSE(readWholeText(u"\u22125", NumberSeparators{}, GroupSeparators::None));
}

// A program that sets the C library's locale (as a desktop program does from its
// environment) must read the same numbers: under de_DE a C-locale reader stops at the point.
TEST(NumberText, IgnoresTheCLibraryLocale)
{
    // The locale name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the C library's de_DE.UTF-8 locale is not installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    // The destructor restores the saved locale even when a failed ASSERT returns from the test
    // early.
    struct Restore {
        std::string locale;
        ~Restore() { std::setlocale(LC_NUMERIC, locale.c_str()); }
    } restore{saved};
    // Confirms the switch took effect, so that passing results really prove independence from the
    // C locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(readDecimalText(u"7,5e0", german, GroupSeparators::Anywhere, true), 7.5);
    EXPECT_EQ(readDecimalText(u"7.5e0", english, GroupSeparators::Anywhere, true), 7.5);
    // Twenty significant digits take the longer reading path, and it must still round to 7.25
    // under the German C locale.
    EXPECT_EQ(readDecimalText(u"7,2500000000000000001", german, GroupSeparators::Anywhere, true), 7.25);
    EXPECT_EQ(readDecimalText(u"1.234,5E1", german, GroupSeparators::WholePart, true), 12345.0);
}

} // namespace
