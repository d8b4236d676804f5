#pragma once

// CellText: the text of one grid cell in 32 bytes. A segment table is mostly numbers and
// chromosome numbers, a few characters each: those are held inside the cell, so a million
// rows cost no allocation per number. Any other text (names, long texts) is a shared
// QString, so the repeated names of a file are one string each.

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include <QString>
#include <QStringView>

namespace velt {

class CellText {
public:
    // The longest text held inside: enough for "  123,456,789" and "     12.34".
    static constexpr int InlineUnits = 15;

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

    bool isEmpty() const { return m_kind == Empty; }
    QStringView view() const
    {
        switch (m_kind) {
        case Inline:
            return QStringView(units(), m_size);
        case Shared:
            return QStringView(string());
        default:
            return {};
        }
    }
    QString toString() const
    {
        switch (m_kind) {
        case Inline:
            return QString(reinterpret_cast<const QChar*>(units()), m_size);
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
        if (n > InlineUnits)
            return false;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = p[i].unicode();
            if (u >= 0x80 ? p[i].isLetter() : ((u | 0x20) >= 'a' && (u | 0x20) <= 'z' && u != 'X' && u != 'x'))
                return false;
        }
        return true;
    }

private:
    enum Kind : std::uint8_t { Empty = 0, Inline = 1, Shared = 2 };

    const char16_t* units() const { return reinterpret_cast<const char16_t*>(m_raw); }
    char16_t* units() { return reinterpret_cast<char16_t*>(m_raw); }
    const QString& string() const { return *std::launder(reinterpret_cast<const QString*>(m_raw)); }
    QString& string() { return *std::launder(reinterpret_cast<QString*>(m_raw)); }

    // At most 30 bytes, in fixed-size moves the compiler keeps inline: a call to memcpy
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
            m_size = std::uint8_t(n);
            m_kind = Inline;
        } else {
            new (m_raw) QString(shared ? *shared : QString(p, n));
            m_kind = Shared;
        }
    }
    void assign(QString&& text)
    {
        if (text.isEmpty())
            return;
        if (fitsInline(text.constData(), text.size())) {
            assign(text.constData(), text.size(), nullptr);
        } else {
            new (m_raw) QString(std::move(text));
            m_kind = Shared;
        }
    }
    void copyFrom(const CellText& o)
    {
        if (o.m_kind == Shared)
            new (m_raw) QString(o.string());
        else
            std::memcpy(m_raw, o.m_raw, sizeof m_raw);
        m_size = o.m_size;
        m_kind = o.m_kind;
    }
    void moveFrom(CellText& o) noexcept
    {
        // A QString moves by its bytes: its pointers do not point into itself.
        std::memcpy(m_raw, o.m_raw, sizeof m_raw);
        m_size = o.m_size;
        m_kind = o.m_kind;
        o.m_kind = Empty;
        o.m_size = 0;
    }
    void reset() noexcept
    {
        if (m_kind == Shared)
            string().~QString();
        m_kind = Empty;
        m_size = 0;
    }

    static_assert(sizeof(QString) <= 30 && alignof(QString) <= 8);
    alignas(8) unsigned char m_raw[30];
    std::uint8_t m_size = 0;
    Kind m_kind = Empty;
};

static_assert(sizeof(CellText) == 32);

} // namespace velt
