/*
 * Checks the locale-aware number readers and formatters against fixed cases and against a
 * reference computed here. Integer, decimal, position and cM texts are read with blanks, signs,
 * overflow and foreign separators. formatN, formatHash0_0 and formatFixed4_1 must give exact
 * padded strings. The buffer-writing forms must reproduce the string forms in four locales. A
 * random sweep compares formatN's rounding with a digit-by-digit reference built from
 * std::to_chars.
 */
#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "state/Numbers.h"

using namespace velt;

namespace {
// English (US) groups thousands with a comma and uses a point for decimals, German the reverse, so
// running the same texts under both shows which separator each reader accepts.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);
} // namespace

TEST(Numbers, ReadIntegerIgnoresBlanksAndKeepsTo32Bits)
{
    // std::nullopt marks a text that must be refused: one past the 32-bit maximum, a value far
    // beyond 64 bits, empty or blank-only text, inner blanks, letters, a decimal point and a lone
    // sign.
    struct Case { const char* text; std::optional<int> want; };
    const Case cases[] = {
        {"42", 42}, {" 1", 1}, {"\t7 \r", 7}, {"-3", -3}, {"+5", 5},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"", std::nullopt}, {" ", std::nullopt}, {"1 2", std::nullopt}, {"X", std::nullopt},
        {"1.0", std::nullopt}, {"-", std::nullopt},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case's text into any failure, so a failing entry of the table can
        // be told apart.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readInteger(QString::fromLatin1(c.text)), c.want);
    }
}

TEST(Numbers, ReadNumberUsesTheLocaleDecimalSeparatorOnly)
{
    // Under English a point is the decimal separator and exponent notation is read, while any
    // comma, decimal or grouping, makes the text unreadable.
    EXPECT_EQ(readNumber(u" 7.25 ", english), 7.25);
    EXPECT_EQ(readNumber(u"1e3", english), 1000.0);
    EXPECT_FALSE(readNumber(u"7,25", english));
    EXPECT_FALSE(readNumber(u"1,234.5", english)) << "thousands separators are not numbers";
    // German swaps the roles, so the same two texts give the opposite results.
    EXPECT_EQ(readNumber(u"7,25", german), 7.25);
    EXPECT_FALSE(readNumber(u"7.25", german));
    // A lone separator and an exponent without digits are both refused.
    EXPECT_FALSE(readNumber(u".", english));
    EXPECT_FALSE(readNumber(u"1e", english));
    // Formatted cells read back once their thousands separators are removed.
    EXPECT_EQ(readPosition(u" 123,456,789", english), 123456789);
    // The German forms use points for grouping and a comma before the decimals, yet give the same
    // values as the English ones.
    EXPECT_EQ(readPosition(u" 123.456.789", german), 123456789);
    EXPECT_EQ(readCM(u"   1,234.50", english), 1234.5);
    EXPECT_EQ(readCM(u"   1.234,50", german), 1234.5);
}

TEST(Numbers, Formats)
{
    // formatN pads on the left to the given width and groups thousands; a width narrower than the
    // text, as 2 in the third case, leaves it unpadded.
    EXPECT_EQ(formatN(123456789, 12, 0, english), " 123,456,789");
    EXPECT_EQ(formatN(7.5, 12, 2, english), "        7.50");
    EXPECT_EQ(formatN(1234.5, 2, 2, english), "1,234.50");
    EXPECT_EQ(formatN(1234.5, 12, 2, german), "    1.234,50");
    EXPECT_EQ(formatN(2147483647, 12, 0, english), "2,147,483,647") << "wider than 12 is not cut";
    // formatHash0_0 keeps at least one decimal and does not group: 5 becomes 5.0 and 1234.5 stays
    // 1234.5.
    EXPECT_EQ(formatHash0_0(5, english), "5.0");
    EXPECT_EQ(formatHash0_0(4.5, german), "4,5");
    EXPECT_EQ(formatHash0_0(1234.5, english), "1234.5");
    // formatFixed4_1 shows one decimal but keeps at most four significant digits, so 1234.56
    // becomes 1235.0; the exact 3.25 rounds away from zero to 3,3 under German.
    EXPECT_EQ(formatFixed4_1(6.0, english), "6.0");
    EXPECT_EQ(formatFixed4_1(7.46, english), "7.5");
    EXPECT_EQ(formatFixed4_1(123.46, english), "123.5");
    EXPECT_EQ(formatFixed4_1(1234.56, english), "1235.0") << "four significant digits";
    EXPECT_EQ(formatFixed4_1(0.04, english), "0.0");
    EXPECT_EQ(formatFixed4_1(3.25, german), "3,3");
}

// The buffer forms that the table passes use give the string forms' text, whatever the
// locale's separators and digits, and refuse a buffer that is too small.
TEST(Numbers, BufferFormsGiveTheStringFormsText)
{
    // French and Arabic (Egypt) bring separators and digits unlike the English ones, which the
    // buffer forms must copy exactly.
    const QLocale locales[] = {english, german, QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::Arabic, QLocale::Egypt)};
    // Negative zero, ties at two decimals, a value reaching 10000 at four digits, the 32-bit
    // minimum, values beyond 64-bit integers, NaN and infinity make the two forms agree on every
    // special case.
    const double values[] = {0, -0.0, 1, -1, 7.125, 0.005, -0.004, 999.95, 1234.56, 9999.96,
                             123456789, -2147483648.0, 1e17, 1e20, std::nan(""), INFINITY};
    for (const QLocale& l : locales) {
        for (double v : values) {
            SCOPED_TRACE(l.name().toStdString() + " " + std::to_string(v));
            // 64 code units hold every text here; the count written is returned, and a negative
            // count means the buffer was refused.
            char16_t text[64];
            for (int decimals : {0, 2}) {
                const qsizetype n = formatNTo(text, 64, v, 12, decimals, l);
                ASSERT_GE(n, 0);
                EXPECT_EQ(QStringView(text, n).toString(), formatN(v, 12, decimals, l));
            }
            const qsizetype n = formatFixed4_1To(text, 64, v, l);
            ASSERT_GE(n, 0);
            EXPECT_EQ(QStringView(text, n).toString(), formatFixed4_1(v, l));
        }
    }
    // Eight units cannot hold the 12-wide " 123,456,789", nor two units the rounded 1234.5, so
    // both calls return -1.
    char16_t small[8];
    EXPECT_EQ(formatNTo(small, 8, 123456789, 12, 0, english), -1);
    EXPECT_EQ(formatFixed4_1To(small, 2, 1234.5, english), -1);
}

// Rounding works on the value's shortest decimal form, half away from zero (2.675 shows as
// 2.68 although the binary value lies below the tie), also for values a hair off a tie.
TEST(Numbers, RoundingFollowsTheShortestDecimalForm)
{
    // The reference: the shortest form's digits, rounded up when the first digit dropped is 5 or more.
    const auto reference = [](double v, int decimals) {
        char buf[64];
        // Without a precision, std::to_chars gives the shortest text that reads back to |v|, so
        // rounding sees the digits a person would type, not the binary expansion.
        const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
        std::string digits(buf, r.ptr);
        if (digits.find('.') == std::string::npos)
            digits += '.';
        const std::size_t dot = digits.find('.');
        // Appending decimals + 1 zeros makes sure the kept digits and the first dropped digit
        // exist even for a short form such as 7.
        digits.append(std::size_t(decimals) + 1, '0');
        std::string kept = digits.substr(0, dot) + digits.substr(dot + 1, std::size_t(decimals));
        // A carry runs through trailing nines: 999.995 to 2 decimals keeps 99999, the dropped 5
        // turns it into 100000, and the split gives 1000.00.
        if (digits[dot + 1 + std::size_t(decimals)] >= '5') {
            int i = int(kept.size()) - 1;
            while (i >= 0 && kept[std::size_t(i)] == '9')
                kept[std::size_t(i--)] = '0';
            if (i < 0)
                kept.insert(kept.begin(), '1');
            else
                ++kept[std::size_t(i)];
        }
        std::string out = kept.substr(0, kept.size() - std::size_t(decimals));
        if (decimals > 0)
            out += "." + kept.substr(kept.size() - std::size_t(decimals));
        // The sign is added only when a non-zero digit survives, so -0.004 to 2 decimals gives
        // 0.00, not -0.00.
        if (v < 0 && out.find_first_not_of("0.") != std::string::npos)
            out.insert(out.begin(), '-');
        return QString::fromStdString(out);
    };
    // The fixed seed makes the random values the same on every run.
    std::mt19937_64 rng(11);
    std::vector<double> values = {2.675, 7.125, 0.005, 0.015, 1.005, 999.995, 9.95, -2.675, -0.004, 0.045};
    for (int i = 0; i < 20000; ++i) {
        // Each tie is a three-decimal value plus 0.0005; its two nextafter neighbours lie a hair
        // below and above it, where the shortest form alone decides the direction.
        const double tie = double(rng() % 10'000'000) / 1000.0 + 0.0005; // x.xxx5
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(std::nextafter(tie, 1e9));
        // Passing through float gives doubles whose shortest form has many digits, as a cM stored
        // in single precision would.
        values.push_back(double(float(double(rng() % 100000) / 1000.0))); // a float's cM
        values.push_back(-double(rng() % 1'000'000'000) / 1e6);
    }
    const QLocale c = QLocale::c();
    for (double v : values) {
        for (int decimals : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(v) + " to " + std::to_string(decimals));
            // Width 0 asks for no padding and any grouping commas are removed, so the text
            // compares directly with the reference's plain digits.
            ASSERT_EQ(formatN(v, 0, decimals, c).remove(u','), reference(v, decimals));
        }
    }
}
