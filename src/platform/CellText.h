#pragma once

// CellText: the text of one grid cell in 24 bytes. A segment table is mostly numbers and
// chromosome numbers, a few characters each: those are held inside the cell, so a million
// rows cost no allocation per number. Any other text (names, long texts) is a shared
// QString, so the repeated names of a file are one string each.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include <QString>
#include <QStringView>

namespace velt {

class CellText {
public:
    // The longest text held inside: 11 units, or 12 when the last is below U+0100 (the
    // table's numbers are padded to 12: "   4,356,093", "       12.50").
    static constexpr int InlineUnits = 12;

    CellText() noexcept = default;
    CellText(const QString& text) { assign(text.constData(), text.size(), &text); }
    CellText(QString&& text) { assign(std::move(text)); }
    CellText(const char16_t* units, qsizetype n) { assign(reinterpret_cast<const QChar*>(units), n, nullptr); }
    CellText(const CellText& other) { copyFrom(other); }
    CellText(CellText&& other) noexcept { moveFrom(other); }
    CellText& operator=(const CellText& other)
    {
        if (this != &other) {
            reset();
            copyFrom(other);
        }
        return *this;
    }
    CellText& operator=(CellText&& other) noexcept
    {
        if (this != &other) {
            reset();
            moveFrom(other);
        }
        return *this;
    }
    ~CellText() { reset(); }

    bool isEmpty() const { return kind() == Empty; }
    QStringView view() const
    {
        switch (kind()) {
        case Inline:
            return QStringView(units(), m_raw[SizeByte]);
        case Full:
            return QStringView(units(), InlineUnits);
        case Shared:
            return QStringView(string());
        default:
            return {};
        }
    }
    QString toString() const
    {
        switch (kind()) {
        case Inline:
            return QString(reinterpret_cast<const QChar*>(units()), m_raw[SizeByte]);
        case Full:
            return QString(reinterpret_cast<const QChar*>(units()), InlineUnits);
        case Shared:
            return string();
        default:
            return {};
        }
    }
    void clear() { reset(); }

    // Held inside the cell: short texts without letters (numbers, chromosome numbers, X).
    // Texts with letters are names or words, read as QStrings far more often than as views.
    static bool fitsInline(const QChar* p, qsizetype n)
    {
        if (n > InlineUnits || (n == InlineUnits && !fullFits(p[n - 1].unicode())))
            return false;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = p[i].unicode();
            if (u >= 0x80 ? p[i].isLetter() : ((u | 0x20) >= 'a' && (u | 0x20) <= 'z' && u != 'X' && u != 'x'))
                return false;
        }
        return true;
    }

private:
    // The 24 bytes hold a QString, or up to 12 code units. The kind is read from the last
    // two bytes: a QString's size never reaches them, a text of up to 11 units puts its
    // length there with the top bit of the last byte set, and a text of 12 units puts its
    // last unit there, which is below U+0100 and not 0.
    enum Kind : std::uint8_t { Empty, Inline, Full, Shared };
    static constexpr std::size_t SizeByte = 22, KindByte = 23;
    static constexpr unsigned char InlineFlag = 0x80;
    static bool fullFits(char16_t last) { return last != 0 && last < 0x100; }

    Kind kind() const
    {
        if (m_raw[KindByte] & InlineFlag)
            return Inline;
        if (m_raw[SizeByte] != 0)
            return Full;
        std::uintptr_t data;
        std::memcpy(&data, m_raw + DataOffset, sizeof data);
        return data != 0 ? Shared : Empty;
    }
    const char16_t* units() const { return reinterpret_cast<const char16_t*>(m_raw); }
    char16_t* units() { return reinterpret_cast<char16_t*>(m_raw); }
    const QString& string() const { return *std::launder(reinterpret_cast<const QString*>(m_raw)); }
    QString& string() { return *std::launder(reinterpret_cast<QString*>(m_raw)); }

    // At most 24 bytes, in fixed-size moves the compiler keeps inline: a call to memcpy
    // for every number of a million-row table costs more than the copy.
    static void copySmall(unsigned char* to, const void* from, std::size_t bytes)
    {
        const auto* f = static_cast<const unsigned char*>(from);
        if (bytes >= 16) {
            std::memcpy(to, f, 16);
            std::memcpy(to + bytes - 16, f + bytes - 16, 16);
        } else if (bytes >= 8) {
            std::memcpy(to, f, 8);
            std::memcpy(to + bytes - 8, f + bytes - 8, 8);
        } else if (bytes >= 4) {
            std::memcpy(to, f, 4);
            std::memcpy(to + bytes - 4, f + bytes - 4, 4);
        } else if (bytes > 0) {
            std::memcpy(to, f, 2);
        }
    }

    void assign(const QChar* p, qsizetype n, const QString* shared)
    {
        if (n == 0)
            return;
        if (fitsInline(p, n)) {
            copySmall(m_raw, p, std::size_t(n) * sizeof(char16_t));
            if (n < InlineUnits) {
                m_raw[SizeByte] = static_cast<unsigned char>(n);
                m_raw[KindByte] = InlineFlag;
            }
        } else {
            new (m_raw) QString(shared ? *shared : QString(p, n));
        }
    }
    void assign(QString&& text)
    {
        if (text.isEmpty())
            return;
        if (fitsInline(text.constData(), text.size()))
            assign(text.constData(), text.size(), nullptr);
        else
            new (m_raw) QString(std::move(text));
    }
    void copyFrom(const CellText& o)
    {
        if (o.kind() == Shared)
            new (m_raw) QString(o.string());
        else
            std::memcpy(m_raw, o.m_raw, sizeof m_raw);
    }
    void moveFrom(CellText& o) noexcept
    {
        // A QString moves by its bytes: its pointers do not point into itself.
        std::memcpy(m_raw, o.m_raw, sizeof m_raw);
        std::memset(o.m_raw, 0, sizeof o.m_raw);
    }
    void reset() noexcept
    {
        if (kind() == Shared)
            string().~QString();
        std::memset(m_raw, 0, sizeof m_raw);
    }

    // Where a QString keeps its data pointer and its size (checked below).
    static constexpr std::size_t DataOffset = 8;
    static_assert(sizeof(QString) == 24 && alignof(QString) <= 8);
    static_assert(sizeof(QString::DataPointer) == 24);
    static_assert(offsetof(QString::DataPointer, ptr) == DataOffset);
    static_assert(offsetof(QString::DataPointer, size) == 16 && sizeof(qsizetype) == 8);

    alignas(8) unsigned char m_raw[24] = {};
};

static_assert(sizeof(CellText) == 24);

} // namespace velt
