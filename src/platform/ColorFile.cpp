/*
 * Reads and writes a colour list as text: a line of kMagic and the format version, the line
 * "Name\tColor", one tab-separated record per line with backslash escapes, and a closing "END n"
 * line where n is the record count. parse walks the lines in that order and throws an Error naming
 * the file, and where it can the line, at the first mismatch. serialize writes the same layout as
 * UTF-8, so parse accepts its output. open fills m_records from m_fileName, and createEmpty starts
 * an empty list; append and saveToFile throw unless one of them has run since the last close.
 */
#include "platform/ColorFile.h"

#include <QDir>
#include <QFile>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/SafeSave.h"

namespace velt {

namespace {

// parse takes versions 1 to kVersion and reports a higher one as written by a newer version;
// serialize always writes this one.
constexpr int kVersion = 1;
constexpr QByteArrayView kMagic = "VELT-COLORS ";
constexpr QByteArrayView kFieldLine = "Name\tColor";
constexpr QByteArrayView kEndPrefix = "END ";
// 256 MiB; open checks both the size the file reports and the bytes it actually gets.
constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void notColorFile(const QString& source, const QString& why = {})
{
    QString msg = QStringLiteral("\"%1\" is not a VELT colour file").arg(shown(source));
    if (!why.isEmpty())
        msg += QStringLiteral(" (%1)").arg(why);
    throw Error(msg);
}

[[noreturn]] void damaged(const QString& source, int line, const QString& why)
{
    throw Error(QStringLiteral("\"%1\" is damaged at line %2: %3").arg(shown(source), QString::number(line), why));
}

// A whole non-negative decimal number without sign or blanks; -1 when it is not one.
qint64 parseCount(QByteArrayView digits)
{
    // Eighteen digits stay below the qint64 maximum, so v cannot overflow; "12" gives 12, while
    // "", "+1" or "1 " give -1.
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    qint64 v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

void appendEscaped(QString& out, QStringView field)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        switch (c) {
        case u'\\': out += u"\\\\"; continue;
        case u'\t': out += u"\\t"; continue;
        case u'\n': out += u"\\n"; continue;
        case u'\r': out += u"\\r"; continue;
        default: break;
        }
        bool escape = c < 0x20 || c == 0x7F;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < field.size() && QChar::isLowSurrogate(field[i + 1].unicode())) {
                out += field[i];
                out += field[++i];
                continue;
            }
            escape = true;
        } else if (QChar::isLowSurrogate(c)) {
            escape = true; // no high surrogate before it, or the pair was taken above
        }
        if (escape) {
            out += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QChar(hex[(c >> shift) & 0xF]);
        } else {
            out += field[i];
        }
    }
}

// Decodes one escaped field; false on a malformed escape.
bool unescape(QStringView field, QString& out)
{
    out.clear();
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash as the field's last unit has nothing to escape.
        if (++i >= field.size())
            return false;
        switch (field[i].unicode()) {
        case u'\\': out += u'\\'; break;
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u'u': {
            if (i + 4 >= field.size())
                return false;
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k) {
                const int d = hexValue(field[i + k]);
                if (d < 0)
                    return false;
                unit = char16_t((unit << 4) | d);
            }
            out += QChar(unit);
            // Skips the four digits; the loop's ++i then moves past the last one.
            i += 4;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<ColorRecord> ColorFile::parse(QByteArrayView bytes, const QString& sourceName)
{
    if (bytes.isEmpty())
        notColorFile(sourceName, QStringLiteral("it is empty"));
    // A UTF-8 byte order mark is dropped before the magic is looked for.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    std::vector<ColorRecord> records;
    qsizetype pos = 0;
    int lineNo = 0;
    bool ended = false;
    // Yields the next line without its LF (and a CR before it); false at the end.
    auto nextLine = [&](QByteArrayView& line) {
        if (pos >= bytes.size())
            return false;
        qsizetype nl = bytes.indexOf('\n', pos);
        const qsizetype stop = nl < 0 ? bytes.size() : nl;
        line = bytes.sliced(pos, stop - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = nl < 0 ? bytes.size() : nl + 1;
        ++lineNo;
        return true;
    };

    QByteArrayView line;
    // When the input held only a byte order mark, this finds no line, so line stays empty and
    // fails the magic check below.
    nextLine(line);
    if (!line.startsWith(kMagic))
        notColorFile(sourceName);
    // Only digits may follow the magic: "VELT-COLORS 1" gives 1, and a version of 0 or anything
    // else is not a colour file.
    const qint64 version = parseCount(line.sliced(kMagic.size()));
    if (version < 1)
        notColorFile(sourceName);
    if (version > kVersion)
        throw Error(QStringLiteral("\"%1\" was written by a newer version of VELT (colour file format %2)")
                        .arg(shown(sourceName), QString::number(version)));

    // No line was read, so the missing one is the next line number.
    if (!nextLine(line))
        damaged(sourceName, lineNo + 1, QStringLiteral("the file ends too early"));
    if (line != kFieldLine)
        damaged(sourceName, lineNo, QStringLiteral("the field names are not Name and Color"));

    QString name, color;
    while (nextLine(line)) {
        // Only the final newline may follow the END line; even a blank line after it is rejected.
        if (ended)
            damaged(sourceName, lineNo, QStringLiteral("text after the end line"));
        // The tab count is checked on the raw bytes: in UTF-8 a tab byte is only ever a tab, so
        // the split found in the decoded text is the same tab.
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) {
            // The only line without a tab is the END line, and its number must equal the records
            // read so far: after two records "END 2" passes, while "END 3" or "END" fails.
            if (!line.startsWith(kEndPrefix))
                damaged(sourceName, lineNo, QStringLiteral("a record without its two fields"));
            const qint64 count = parseCount(line.sliced(kEndPrefix.size()));
            if (count < 0 || count != qint64(records.size()))
                damaged(sourceName, lineNo, QStringLiteral("the number of records does not match"));
            ended = true;
            continue;
        }
        if (line.indexOf('\t', tab + 1) >= 0)
            damaged(sourceName, lineNo, QStringLiteral("a record with more than two fields"));
        // Rejected here rather than decoded, since QString::fromUtf8 would quietly replace bad
        // bytes.
        if (!isValidUtf8(line))
            damaged(sourceName, lineNo, QStringLiteral("the text is not valid UTF-8"));
        const QString text = QString::fromUtf8(line);
        const qsizetype split = text.indexOf(u'\t');
        if (!unescape(QStringView(text).first(split), name)
            || !unescape(QStringView(text).sliced(split + 1), color))
            damaged(sourceName, lineNo, QStringLiteral("a bad escape sequence"));
        records.push_back({name, color});
    }
    // The END line never came, so the fault is placed on the line after the last one read.
    if (!ended)
        damaged(sourceName, lineNo + 1, QStringLiteral("the file ends too early"));
    return records;
}

QByteArray ColorFile::serialize(const std::vector<ColorRecord>& records)
{
    QString text = QString::fromLatin1(kMagic.toByteArray()) + QString::number(kVersion) + u'\n'
        + QString::fromLatin1(kFieldLine.toByteArray()) + u'\n';
    for (const ColorRecord& r : records) {
        appendEscaped(text, r.name);
        text += u'\t';
        appendEscaped(text, r.color);
        text += u'\n';
    }
    text += QString::fromLatin1(kEndPrefix.toByteArray()) + QString::number(records.size()) + u'\n';
    return text.toUtf8();
}

void ColorFile::close()
{
    m_open = false;
    m_records.clear();
}

void ColorFile::open()
{
    if (m_open)
        return;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open \"%1\": %2").arg(shown(m_fileName), file.errorString()));
    // The reported size is checked before reading; reading one byte past the limit then catches a
    // file that grew in between.
    if (file.size() > kMaxFileSize)
        notColorFile(m_fileName, QStringLiteral("it is too large"));
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read \"%1\": %2").arg(shown(m_fileName), file.errorString()));
    if (bytes.size() > kMaxFileSize)
        notColorFile(m_fileName, QStringLiteral("it is too large"));
    m_records = parse(bytes, m_fileName); // parse first: a bad file leaves the store alone
    m_open = true;
}

void ColorFile::createEmpty()
{
    m_records.clear();
    // Starts a new list without touching the disk; saveToFile can then write it to any path.
    m_open = true;
}

void ColorFile::requireOpen() const
{
    if (!m_open)
        throw Error(QStringLiteral("The colour list is not open"));
}

void ColorFile::append(const QString& name, const QString& color)
{
    requireOpen();
    m_records.push_back({name, color});
}

void ColorFile::saveToFile(const QString& path) const
{
    requireOpen();
    // Any Error from the save is rethrown with the target path in front of its message.
    try {
        saveFileSafely(path, serialize(m_records));
    } catch (const Error& e) {
        throw Error(QStringLiteral("Cannot save \"%1\": %2").arg(shown(path), e.message()));
    }
}

} // namespace velt
