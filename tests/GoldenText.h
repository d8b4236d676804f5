#pragma once

// Compares written text with the text it should be and, when they differ, names the first
// differing line (escaped, so a lost "\r" or byte-order mark shows) instead of dumping
// both as byte arrays.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <QByteArray>
#include <QList>

namespace velt::test {

// Printable ASCII as it is; quotes, backslashes and every other byte escaped.
inline std::string visibleBytes(const QByteArray& bytes)
{
    std::string out = "\"";
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += {'\\', ch};
        else if (c >= 0x20 && c < 0x7F)
            out += ch;
        else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Lines with their line breaks kept, so that "\r\n" against "\n" and a missing last break
// count as differences of their line.
inline QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype nl = text.indexOf('\n', from);
        const qsizetype to = nl < 0 ? text.size() : nl + 1;
        lines.append(text.mid(from, to - from));
        from = to;
    }
    return lines;
}

inline ::testing::AssertionResult sameText(const QByteArray& written, const QByteArray& expected)
{
    if (written == expected)
        return ::testing::AssertionSuccess();
    const QList<QByteArray> w = linesOf(written), e = linesOf(expected);
    qsizetype i = 0;
    while (i < w.size() && i < e.size() && w[i] == e[i])
        ++i;
    auto failure = ::testing::AssertionFailure();
    failure << "first difference in line " << (i + 1) << " (" << w.size() << " lines written, " << e.size()
            << " expected)\n";
    if (i < w.size() && i < e.size()) {
        const QByteArray& a = w[i];
        const QByteArray& b = e[i];
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        failure << "  written:  " << visibleBytes(a) << "\n  expected: " << visibleBytes(b) << "\n  from byte "
                << (at + 1) << " of the line";
    } else if (i < e.size()) {
        failure << "  the written text ends; expected: " << visibleBytes(e[i]);
    } else {
        failure << "  written beyond the expected end: " << visibleBytes(w[i]);
    }
    return failure;
}

} // namespace velt::test
