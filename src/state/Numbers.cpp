#include "state/Numbers.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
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


// The most units fixedUnits may write: at most 19 whole digits below 1e18 (one more from
// rounding up), their group separators, sign, decimal separator and decimals.
qsizetype fixedCapacity(const Separators& sep, int decimals, int width)
{
    return std::max<qsizetype>(width, sep.negative.size() + 19 + 6 * sep.group.size() + sep.decimal.size()
                                          + std::max(0, decimals));
}

// The digits of magnitude rounded to `decimals` places, worked out in binary when the value
// lies clearly off a halfway point: its shortest decimal form is then rounded the same way,
// and the slow exact path below is needed only near a tie. False when it cannot tell.
bool roundedScaled(double value, double magnitude, int decimals, char* digits, qsizetype& whole, bool& negative)
{
    static constexpr double pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals > 8)
        return false;
    const double scaled = magnitude * pow10[decimals];
    if (!(scaled < 1e14))
        return false;
    const double floor = std::floor(scaled);
    const double fraction = scaled - floor;
    // Far wider than the distance between the value and its shortest form, and than the
    // error of the multiplication.
    const double margin = scaled * 4e-16 + 1e-9;
    if (std::fabs(fraction - 0.5) <= margin)
        return false;
    const long long n = static_cast<long long>(floor) + (fraction > 0.5 ? 1 : 0);
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, n);
    const qsizetype length = r.ptr - text;
    const qsizetype pad = std::max<qsizetype>(0, decimals + 1 - length); // 0.05 is "005"
    std::memset(digits, '0', std::size_t(pad));
    std::memcpy(digits + pad, text, std::size_t(length));
    whole = pad + length - decimals;
    negative = value < 0 && n != 0; // "-0.00" reads as zero: no sign
    return true;
}

// Fixed-point text with the locale's separators into out, which holds fixedCapacity units;
// the length, or -1 where only the locale can write it (not finite, huge, or digits other
// than 0-9). The value's shortest decimal form is rounded half away from zero, so 7.125
// shows as 7.13 rather than the binary tie's 7.12.
qsizetype fixedUnits(char16_t* out, double value, int decimals, const Separators& sep, bool groups, int width)
{
    decimals = std::max(0, decimals);
    if (!std::isfinite(value) || std::fabs(value) >= 1e18 || !sep.asciiDigits || decimals > 64)
        return -1;
    // The whole digits followed by exactly `decimals` fraction digits.
    char digits[96];
    qsizetype whole = 0;
    bool negative = false;
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        // Whole numbers (positions, SNP counts) need no rounding: the common, fast case.
        const auto r = std::to_chars(digits, digits + 24, static_cast<long long>(magnitude));
        whole = r.ptr - digits;
        std::memset(r.ptr, '0', std::size_t(decimals));
        negative = value < 0;
    } else if (!roundedScaled(value, magnitude, decimals, digits, whole, negative)) {
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed);
        const char* end = res.ptr;
        const char* dot = std::find(static_cast<const char*>(buf), end, '.');
        whole = dot - buf;
        std::memcpy(digits + 1, buf, std::size_t(whole)); // digits[0] is room for a carry
        const char* frac = dot < end ? dot + 1 : end;
        for (qsizetype k = 0; k <= decimals; ++k)
            digits[1 + whole + k] = frac + k < end ? frac[k] : '0';
        qsizetype total = whole + decimals;
        char* d = digits + 1;
        if (d[total] >= '5') { // carry the rounding up
            qsizetype i = total - 1;
            while (i >= 0 && d[i] == '9')
                d[i--] = '0';
            if (i < 0) {
                *--d = '1';
                ++whole;
                ++total;
            } else {
                ++d[i];
            }
        }
        if (d != digits)
            std::memmove(digits, d, std::size_t(total));
        const bool zero = std::all_of(digits, digits + total, [](char c) { return c == '0'; });
        negative = value < 0 && !zero; // "-0.00" reads as zero: no sign
    }
    const QString* group = groups ? &sep.group : nullptr;
    const qsizetype length = (negative ? sep.negative.size() : 0) + whole
                             + (whole - 1) / 3 * (group ? group->size() : 0)
                             + (decimals > 0 ? sep.decimal.size() + decimals : 0);
    char16_t* o = out;
    for (qsizetype k = length; k < width; ++k)
        *o++ = u' ';
    const auto put = [&o](const QString& text) {
        std::memcpy(o, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
        o += text.size();
    };
    if (negative)
        put(sep.negative);
    for (qsizetype i = 0; i < whole; ++i) {
        if (group && i > 0 && (whole - i) % 3 == 0)
            put(*group);
        *o++ = char16_t(digits[i]);
    }
    if (decimals > 0) {
        put(sep.decimal);
        for (qsizetype i = 0; i < decimals; ++i)
            *o++ = char16_t(digits[whole + i]);
    }
    return o - out;
}

QString fixedText(double value, int decimals, const QLocale& locale, bool groups, int width = 0)
{
    const Separators& sep = separatorsOf(locale);
    QString out(fixedCapacity(sep, decimals, width), Qt::Uninitialized);
    const qsizetype n = fixedUnits(reinterpret_cast<char16_t*>(out.data()), value, decimals, sep, groups, width);
    if (n >= 0) {
        out.truncate(n);
        return out;
    }
    QLocale l = locale;
    l.setNumberOptions(groups ? (l.numberOptions() & ~QLocale::OmitGroupSeparator)
                              : (l.numberOptions() | QLocale::OmitGroupSeparator));
    return pad(l.toString(value, 'f', decimals), width);
}

} // namespace

QString formatN(double value, int width, int decimals, const QLocale& locale)
{
    return fixedText(value, decimals, locale, true, width);
}

qsizetype formatNTo(char16_t* out, qsizetype capacity, double value, int width, int decimals, const QLocale& locale)
{
    const Separators& sep = separatorsOf(locale);
    if (capacity >= fixedCapacity(sep, decimals, width)) {
        const qsizetype n = fixedUnits(out, value, decimals, sep, true, width);
        if (n >= 0)
            return n;
    }
    const QString text = formatN(value, width, decimals, locale);
    if (text.size() > capacity)
        return -1;
    std::memcpy(out, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
    return text.size();
}

QString formatHash0_0(double value, const QLocale& locale)
{
    return fixedText(value, 1, locale, false);
}

qsizetype formatFixed4_1To(char16_t* out, qsizetype capacity, double value, const QLocale& locale)
{
    const Separators& sep = separatorsOf(locale);
    const double magnitude = std::fabs(value);
    if (std::isfinite(value) && magnitude < 1e4 && capacity >= fixedCapacity(sep, 1, 0)) {
        const double shown = value == 0 ? 0.0 : (magnitude >= 1e3 ? std::round(value) : value);
        const qsizetype n = fixedUnits(out, shown, 1, sep, false, 0);
        if (n >= 0)
            return n;
    }
    const QString text = formatFixed4_1(value, locale);
    if (text.size() > capacity)
        return -1;
    std::memcpy(out, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
    return text.size();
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
