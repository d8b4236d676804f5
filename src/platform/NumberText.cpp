#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace velt {

QStringView trimBlanks(QStringView t)
{
    qsizetype a = 0, b = t.size();
    while (a < b && t[a].unicode() <= ' ')
        ++a;
    while (b > a && t[b - 1].unicode() <= ' ')
        --b;
    return t.mid(a, b - a);
}

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Whether t continues with s at i (i inside t). Separators are mostly one character: the
// first is compared inline, since a sort reads every cell of a column.
bool startsAt(QStringView t, qsizetype i, QStringView s)
{
    return !s.isEmpty() && t[i] == s[0] && (s.size() == 1 || t.mid(i).startsWith(s));
}

// Reads a leading sign at i: '+', '-' or the locale's own minus. True when negative.
bool readSign(QStringView t, qsizetype& i, QStringView minus)
{
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        return t[i++] == u'-';
    }
    if (i < t.size() && startsAt(t, i, minus)) {
        i += minus.size();
        return true;
    }
    return false;
}

// A group separator at i that the rule lets through; digits is the count of digits read so
// far, inFraction whether the decimal separator has been passed.
bool skipsGroup(QStringView t, qsizetype i, QStringView group, GroupSeparators rule, int digits, bool inFraction)
{
    if (group.isEmpty() || rule == GroupSeparators::None)
        return false;
    if (rule == GroupSeparators::WholePart && (digits == 0 || inFraction))
        return false;
    return startsAt(t, i, group);
}

} // namespace

// Fast path without allocation: up to 15 significant digits and a power of ten up to 22
// give the correctly rounded double by one division. Longer forms and exponents go to
// std::from_chars, which follows no locale.
std::optional<double> readDecimalText(QStringView text, const NumberSeparators& sep, GroupSeparators groups,
                                      bool allowExponent)
{
    const QStringView t = trimBlanks(text);
    if (t.isEmpty() || sep.decimal.isEmpty())
        return std::nullopt;
    const qsizetype n = t.size();
    qsizetype i = 0;
    const bool negative = readSign(t, i, sep.minus);
    const qsizetype bodyStart = i;
    std::uint64_t mantissa = 0;
    int significant = 0, fractionDigits = 0, digits = 0;
    bool seenDecimal = false, exact = true;
    while (i < n) {
        const QChar c = t[i];
        if (isDigit(c)) {
            ++digits;
            const int d = c.unicode() - '0';
            if (mantissa == 0 && d == 0) {
                if (seenDecimal)
                    ++fractionDigits;
            } else if (significant < 15) {
                mantissa = mantissa * 10 + std::uint64_t(d);
                ++significant;
                if (seenDecimal)
                    ++fractionDigits;
            } else {
                exact = false;
            }
            ++i;
        } else if (!seenDecimal && startsAt(t, i, sep.decimal)) {
            seenDecimal = true;
            i += sep.decimal.size();
        } else if (skipsGroup(t, i, sep.group, groups, digits, seenDecimal)) {
            i += sep.group.size();
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const qsizetype bodyEnd = i;
    int exponent = 0;
    if (i < n && allowExponent && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            expNegative = t[i++] == u'-';
        int expDigits = 0;
        while (i < n && isDigit(t[i])) {
            if (exponent < 100000) // far beyond any double: no need to read on
                exponent = exponent * 10 + (t[i].unicode() - '0');
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
        exact = false;
    }
    if (i != n)
        return std::nullopt;
    if (exact && fractionDigits <= 22) {
        static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double v = double(mantissa) / powers[fractionDigits];
        return negative ? -v : v;
    }
    // The digits again, as plain ASCII for from_chars: separators dropped, a point for
    // the decimal, the exponent as read.
    std::string plain;
    plain.reserve(std::size_t(bodyEnd - bodyStart) + 8);
    for (qsizetype j = bodyStart; j < bodyEnd;) {
        if (isDigit(t[j])) {
            plain.push_back(char(t[j].unicode()));
            ++j;
        } else if (startsAt(t, j, sep.decimal) && plain.find('.') == std::string::npos) {
            plain.push_back('.');
            j += sep.decimal.size();
        } else {
            j += std::max<qsizetype>(sep.group.size(), 1); // the first pass let only separators through
        }
    }
    if (exponent != 0)
        plain += 'e' + std::to_string(exponent);
    double v = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Where the first significant digit stands tells an underflow from an overflow.
        const std::size_t first = plain.find_first_not_of("0.");
        const std::size_t point = std::min({plain.find('.'), plain.find('e'), plain.size()});
        const long long magnitude = (long long)exponent + (long long)point - (long long)first;
        if (magnitude >= 0)
            return std::nullopt;
        v = 0;
    } else if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

std::optional<int> readWholeText(QStringView text, const NumberSeparators& sep, GroupSeparators groups)
{
    const QStringView t = trimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype n = t.size();
    qsizetype i = 0;
    const bool negative = readSign(t, i, sep.minus);
    long long v = 0;
    int digits = 0;
    while (i < n) {
        if (isDigit(t[i])) {
            v = v * 10 + (t[i].unicode() - '0');
            if (v > 2147483648LL)
                return std::nullopt;
            ++digits;
            ++i;
        } else if (skipsGroup(t, i, sep.group, groups, digits, false)) {
            i += sep.group.size();
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

} // namespace velt
