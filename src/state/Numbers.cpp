#include "state/Numbers.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace velt {

namespace {

QString pad(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), u' ') + s;
}

// A locale's separators, looked up once: QLocale builds a new string on every call, and
// the table's passes read millions of cells.
struct Separators {
    QString decimal, group, negative;
    bool asciiDigits = true;
    NumberSeparators reading() const { return {decimal, group, negative}; }
};

const Separators& separatorsOf(const QLocale& locale)
{
    thread_local QLocale last;
    thread_local Separators cached;
    thread_local bool ready = false;
    if (!ready || !(locale == last)) {
        last = locale;
        cached.decimal = locale.decimalPoint();
        cached.group = locale.groupSeparator();
        cached.negative = locale.negativeSign();
        cached.asciiDigits = locale.zeroDigit() == QLatin1String("0");
        ready = true;
    }
    return cached;
}

} // namespace

QString trimControls(const QString& text)
{
    const QStringView t = trimBlanks(text);
    if (t.size() == text.size())
        return text; // shares the text: no copy for the usual, already trimmed cell
    return t.toString();
}

std::optional<int> readInteger(QStringView text)
{
    return readWholeText(text, NumberSeparators{}, GroupSeparators::None);
}

std::optional<double> readNumber(QStringView text, const QLocale& locale)
{
    return readDecimalText(text, separatorsOf(locale).reading(), GroupSeparators::None, true);
}

// The table's formatting put the group separators in: they are skipped wherever they stand.
std::optional<int> readPosition(QStringView text, const QLocale& locale)
{
    return readWholeText(text, separatorsOf(locale).reading(), GroupSeparators::Anywhere);
}

std::optional<double> readCM(QStringView text, const QLocale& locale)
{
    return readDecimalText(text, separatorsOf(locale).reading(), GroupSeparators::Anywhere, true);
}

namespace {

const QString emptyText;

// Fixed-point text with the locale's separators. The value's shortest decimal form is
// rounded half away from zero, so 7.125 shows as 7.13 rather than the binary tie's 7.12.
QString fixedText(double value, int decimals, const QLocale& locale, bool groups, int width = 0)
{
    const Separators& sep = separatorsOf(locale);
    if (!std::isfinite(value) || std::fabs(value) >= 1e18 || !sep.asciiDigits) {
        QLocale l = locale;
        l.setNumberOptions(groups ? (l.numberOptions() & ~QLocale::OmitGroupSeparator)
                                  : (l.numberOptions() | QLocale::OmitGroupSeparator));
        return pad(l.toString(value, 'f', decimals), width);
    }
    char buf[400];
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        // Whole numbers (positions, SNP counts) need no rounding: the common, fast case.
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(magnitude));
        const qsizetype n = r.ptr - buf;
        const qsizetype length = (value < 0 ? sep.negative.size() : 0) + n
                                 + (n - 1) / 3 * (groups ? sep.group.size() : 0)
                                 + (decimals > 0 ? sep.decimal.size() + decimals : 0);
        QString out;
        out.reserve(std::max<qsizetype>(length, width));
        if (length < width)
            out.fill(u' ', width - length);
        if (value < 0)
            out += sep.negative;
        const QString& group = groups ? sep.group : emptyText;
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out += group;
            out += QLatin1Char(buf[i]);
        }
        if (decimals > 0) {
            out += sep.decimal;
            out += QString(decimals, u'0');
        }
        return out;
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed);
    std::string digits(buf, res.ptr);
    std::size_t dot = digits.find('.');
    if (dot == std::string::npos) {
        dot = digits.size();
        digits += '.';
    }
    digits.append(std::size_t(decimals) + 1, '0');
    std::string intPart = digits.substr(0, dot);
    std::string frac = digits.substr(dot + 1, std::size_t(decimals));
    if (digits[dot + 1 + std::size_t(decimals)] >= '5') { // carry the rounding up
        std::string all = intPart + frac;
        int i = int(all.size()) - 1;
        while (i >= 0 && all[std::size_t(i)] == '9')
            all[std::size_t(i--)] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[std::size_t(i)];
        intPart = all.substr(0, all.size() - std::size_t(decimals));
        frac = all.substr(all.size() - std::size_t(decimals));
    }
    bool zero = true;
    for (char c : intPart)
        zero = zero && c == '0';
    for (char c : frac)
        zero = zero && c == '0';
    const bool negative = value < 0 && !zero; // "-0.00" reads as zero: no sign
    const qsizetype n = qsizetype(intPart.size());
    const qsizetype length = (negative ? sep.negative.size() : 0) + n
                             + (n - 1) / 3 * (groups ? sep.group.size() : 0)
                             + (decimals > 0 ? sep.decimal.size() + decimals : 0);
    QString out;
    out.reserve(std::max<qsizetype>(length, width));
    if (length < width)
        out.fill(u' ', width - length);
    if (negative)
        out += sep.negative;
    const QString& group = groups ? sep.group : emptyText;
    const qsizetype intDigits = qsizetype(intPart.size());
    for (qsizetype i = 0; i < intDigits; ++i) {
        if (i > 0 && (intDigits - i) % 3 == 0)
            out += group;
        out += QLatin1Char(intPart[std::size_t(i)]);
    }
    if (decimals > 0) {
        out += sep.decimal;
        out += QLatin1String(frac.data(), qsizetype(frac.size()));
    }
    return out;
}

} // namespace

QString formatN(double value, int width, int decimals, const QLocale& locale)
{
    return fixedText(value, decimals, locale, true, width);
}

QString formatHash0_0(double value, const QLocale& locale)
{
    return fixedText(value, 1, locale, false);
}

QString formatFixed4_1(double value, const QLocale& locale)
{
    if (value == 0 || !std::isfinite(value))
        return fixedText(std::isfinite(value) ? 0.0 : value, 1, locale, false);
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e4) { // more whole digits than the precision: scientific, four digits
        QLocale l = locale;
        l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
        return l.toString(value, 'E', 3);
    }
    if (magnitude >= 1e3) // four whole digits use up the precision
        return fixedText(std::round(value), 1, locale, false);
    return fixedText(value, 1, locale, false);
}

} // namespace velt
