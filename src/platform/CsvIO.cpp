// CSV reading and writing of the grid store. Segment files reach a million lines, so the
// reader takes the file a piece at a time and parses each piece in one pass: numbers go
// into their cells without an allocation, repeated texts share one string.

#include "platform/Grid.h"

#include <algorithm>
#include <array>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <QFile>
#include <QIODevice>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/SafeSave.h"

namespace velt {

namespace {

// Turns a span of code units of the file's encoding into a cell.
struct AnsiCells {
    using Unit = char;
    static QString make(const char* p, qsizetype n)
    {
        return decodeWindows1252(QByteArrayView(p, n));
    }
};
struct Utf8Cells {
    using Unit = char;
    static QString make(const char* p, qsizetype n) { return decodeUtf8(QByteArrayView(p, n)); }
};
struct Utf16Cells {
    using Unit = char16_t;
    static QString make(const char16_t* p, qsizetype n)
    {
        return QString(reinterpret_cast<const QChar*>(p), n);
    }
};

template <typename Unit>
bool isLineEnd(Unit c)
{
    return c == Unit('\n') || c == Unit('\r');
}

// The delimiter is whichever of comma, semicolon and tab occurs most outside quotes in the
// first two lines; comma on a tie or when none occurs.
template <typename Unit>
Unit detectDelimiter(const Unit* p, qsizetype n, bool* sawTwoLines = nullptr)
{
    if (sawTwoLines)
        *sawTwoLines = false;
    qsizetype commas = 0, semicolons = 0, tabs = 0;
    int lineEnds = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < n; ++i) {
        const Unit c = p[i];
        if (c == Unit('"')) {
            quoted = !quoted; // a doubled quote flips twice, which is right
        } else if (quoted) {
            continue;
        } else if (c == Unit(',')) {
            ++commas;
        } else if (c == Unit(';')) {
            ++semicolons;
        } else if (c == Unit('\t')) {
            ++tabs;
        } else if (isLineEnd(c)) {
            if (c == Unit('\r') && i + 1 < n && p[i + 1] == Unit('\n'))
                ++i;
            if (++lineEnds == 2) {
                if (sawTwoLines)
                    *sawTwoLines = true;
                break;
            }
        }
    }
    if (semicolons > commas && semicolons >= tabs)
        return Unit(';');
    if (tabs > commas && tabs > semicolons)
        return Unit('\t');
    return Unit(',');
}

// A guess at the number of lines, so the row store is allocated once.
template <typename Unit>
qsizetype estimateLines(const Unit* p, qsizetype n)
{
    const qsizetype lf = std::count(p, p + n, Unit('\n'));
    return lf > 0 ? lf + 1 : std::count(p, p + n, Unit('\r')) + 1;
}

template <typename Cells>
class CsvParser {
public:
    using Unit = typename Cells::Unit;

    // The delimiter is found in the first lines of p; total is the whole input's size, when
    // known, which sizes the table of short texts.
    CsvParser(const Unit* p, qsizetype n, qsizetype total)
        : m_p(p), m_n(n), m_delim(detectDelimiter(p, n)), m_shortShift(64 - shortTableBits(total)),
          m_short(std::size_t(1) << shortTableBits(total)), m_longShift(64 - longTableBits(total)),
          m_long(std::size_t(1) << longTableBits(total))
    {
        for (int b = 0; b < 256; ++b) {
            const int lower = b | 0x20;
            const bool letter = lower >= 'a' && lower <= 'z' && lower != 'x';
            m_class[std::size_t(b)] = (b >= 0x80 || letter) ? Wordy : Plain;
        }
        m_class['\r'] = m_class['\n'] = FieldEnd;
        m_class[static_cast<unsigned char>(m_delim)] = FieldEnd;
    }

    // The next piece of input: it starts where the last run stopped.
    void feed(const Unit* p, qsizetype n)
    {
        m_p = p;
        m_n = n;
        for (LastField& f : m_last)
            f = LastField{}; // pointed into the last piece
    }

    // Calls emit(std::vector<CellText>& cells, int width) once per line. Empty fields at the
    // end of a line are counted in width but never built: a line of a million commas
    // costs nothing. Unless final, a line that may go on past the end of the input (no
    // line end seen after it yet) is left for the next piece: the offset where it starts
    // is returned.
    template <typename Emit>
    qsizetype run(Emit&& emit, bool final = true)
    {
        std::vector<CellText>& row = m_row;
        qsizetype i = 0;
        qsizetype lineStart = 0;
        while (i < m_n) {
            i = m_p[i] == Unit('"') ? quotedField(i, row) : plainField(i, row);
            if (i < m_n && m_p[i] == m_delim) {
                ++i;
                if (i < m_n)
                    continue;
                if (!final)
                    break;
                ++m_pending; // a delimiter at the very end opens an empty field
            } else if (i < m_n) {
                if (!final && m_p[i] == Unit('\r') && i + 1 == m_n)
                    break; // its \n may come next
                i += (m_p[i] == Unit('\r') && i + 1 < m_n && m_p[i + 1] == Unit('\n')) ? 2 : 1;
            } else if (!final) {
                break;
            }
            const qsizetype width = qsizetype(row.size()) + m_pending;
            emit(row, int(std::min<qsizetype>(width, INT_MAX)));
            row.clear();
            m_pending = 0;
            lineStart = i;
        }
        if (i >= m_n && lineStart == m_n)
            return m_n;
        row.clear();
        m_pending = 0;
        return final ? m_n : lineStart;
    }

private:
    // Adds a field, after the empty ones waiting before it.
    template <typename... Args>
    void put(std::vector<CellText>& row, Args&&... args)
    {
        if (m_pending > 0) {
            row.resize(row.size() + std::size_t(m_pending));
            m_pending = 0;
        }
        row.emplace_back(std::forward<Args>(args)...);
    }

    // Same text as the same column's previous plain field: share its string. Tester names,
    // match names and chromosomes repeat down the rows, so this saves many allocations.
    struct LastField {
        const Unit* p = nullptr;
        qsizetype n = -1;
        QString text;
    };

    // Short texts (chromosomes, cM values, SNP counts) recur all over a segment file: a small
    // direct-mapped table hands out one shared string per text. Keyed by the raw code units.
    struct ShortText {
        std::uint64_t key = 0;
        qsizetype n = -1;
        QString text;
    };
    // Long enough for chromosomes, cM values and SNP counts, too short for positions, which
    // rarely repeat: each miss would evict a slot and touch a cold string.
    static constexpr qsizetype kShortUnits = sizeof(Unit) == 1 ? 6 : 4;
    // Up to 4096 slots, fewer for small files, where filling the table would cost the most.
    static int shortTableBits(qsizetype n)
    {
        int bits = 6;
        while (bits < 12 && (qsizetype(1) << bits) * 64 < n)
            ++bits;
        return bits;
    }

    // Match names recur all over a file, not only on neighbouring lines: a second table hands
    // out one string per name, so all rows of a match share it (less memory, and later passes
    // tell a row's name by its string's address). Each slot remembers the last text hashed to it.
    struct LongText {
        std::uint64_t key = 0;
        std::basic_string<Unit> raw; // as read, so any encoding compares exactly
        QString text;
    };
    // Room for the names of a large file (a few dozen segments each), fewer for small files.
    static int longTableBits(qsizetype n)
    {
        int bits = 6;
        while (bits < 16 && (qsizetype(1) << bits) * 1024 < n)
            ++bits;
        return bits;
    }
    static std::uint64_t longKey(const Unit* p, qsizetype n)
    {
        // The head, middle and tail of the text: enough to tell names apart, and a collision
        // only costs a string of its own.
        const char* b = reinterpret_cast<const char*>(p);
        const std::size_t bytes = std::size_t(n) * sizeof(Unit);
        std::uint64_t head = 0, mid = 0, tail = 0;
        std::memcpy(&head, b, std::min<std::size_t>(bytes, 8));
        if (bytes > 8)
            std::memcpy(&tail, b + bytes - std::min<std::size_t>(bytes - 8, 8), std::min<std::size_t>(bytes - 8, 8));
        if (bytes > 16)
            std::memcpy(&mid, b + bytes / 2 - 4, 8);
        return ((head * 0x9E3779B97F4A7C15ull) ^ (mid * 0xC2B2AE3D27D4EB4Full) ^ tail) + bytes;
    }
    const QString& longText(const Unit* p, qsizetype n)
    {
        const std::uint64_t key = longKey(p, n);
        LongText& slot = m_long[(key * 0x9E3779B97F4A7C15ull) >> m_longShift];
        if (slot.key != key || slot.raw.size() != std::size_t(n)
            || std::memcmp(slot.raw.data(), p, std::size_t(n) * sizeof(Unit)) != 0) {
            slot.key = key;
            slot.raw.assign(p, std::size_t(n));
            slot.text = Cells::make(p, n);
        }
        return slot.text;
    }

    // Numbers and chromosome numbers: plain ASCII without letters, held in the cell itself.
    bool inlineField(const Unit* p, qsizetype n, std::vector<CellText>& row)
    {
        if (n > CellText::InlineUnits)
            return false;
        char16_t units[CellText::InlineUnits];
        for (qsizetype k = 0; k < n; ++k) {
            const auto u = static_cast<std::make_unsigned_t<Unit>>(p[k]);
            if (u >= 0x80 || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z' && u != 'X' && u != 'x'))
                return false;
            units[k] = char16_t(u);
        }
        put(row, units, n);
        return true;
    }

    // What a code unit is to a plain field: text a cell can hold inside (digits, signs,
    // blanks, X), other text (letters, anything beyond ASCII), or the field's end.
    enum UnitClass : std::uint8_t { Plain = 0, Wordy = 1, FieldEnd = 2 };
    UnitClass classOf(Unit c) const
    {
        const auto u = static_cast<std::make_unsigned_t<Unit>>(c);
        return u < 256 ? UnitClass(m_class[std::size_t(u)]) : Wordy;
    }

    qsizetype plainField(qsizetype i, std::vector<CellText>& row)
    {
        // One pass finds the field's end and whether the cell can hold it inside.
        qsizetype j = i;
        std::uint8_t seen = Plain;
        for (; j < m_n; ++j) {
            const UnitClass k = classOf(m_p[j]);
            if (k == FieldEnd)
                break;
            seen |= k;
        }
        const qsizetype n = j - i;
        if (n == 0) {
            ++m_pending;
            return j;
        }
        if (seen == Plain && n <= CellText::InlineUnits) {
            char16_t units[CellText::InlineUnits];
            for (qsizetype k = 0; k < n; ++k)
                units[k] = char16_t(static_cast<std::make_unsigned_t<Unit>>(m_p[i + k]));
            put(row, units, n);
            return j;
        }
        if (n <= kShortUnits) {
            std::uint64_t key = 0;
            std::memcpy(&key, m_p + i, std::size_t(n) * sizeof(Unit));
            ShortText& slot = m_short[((key ^ std::uint64_t(n)) * 0x9E3779B97F4A7C15ull) >> m_shortShift];
            if (slot.n != n || slot.key != key) {
                slot.key = key;
                slot.n = n;
                slot.text = Cells::make(m_p + i, n);
            }
            put(row, slot.text);
            return j;
        }
        const std::size_t col = row.size() + std::size_t(m_pending);
        if (col >= m_last.size())
            m_last.resize(col + 1);
        LastField& last = m_last[col];
        if (last.n == n && std::memcmp(last.p, m_p + i, std::size_t(n) * sizeof(Unit)) == 0) {
            put(row, last.text);
        } else {
            last.p = m_p + i;
            last.n = n;
            last.text = longText(m_p + i, n);
            put(row, last.text);
        }
        return j;
    }

    // A field opening with a quote runs to the matching quote; a doubled quote inside is one
    // quote. Text after the closing quote up to the delimiter is kept as it stands. A quote
    // never closed ends the field at the end of the file.
    qsizetype quotedField(qsizetype i, std::vector<CellText>& row)
    {
        ++i;
        qsizetype start = i;
        m_scratch.clear();
        for (;;) {
            const Unit* q = std::find(m_p + i, m_p + m_n, Unit('"'));
            const qsizetype k = q - m_p;
            if (k >= m_n) {
                m_scratch.append(m_p + start, m_p + m_n);
                i = m_n;
                break;
            }
            if (k + 1 < m_n && m_p[k + 1] == Unit('"')) {
                m_scratch.append(m_p + start, m_p + k + 1);
                i = start = k + 2;
                continue;
            }
            m_scratch.append(m_p + start, m_p + k);
            i = k + 1;
            break;
        }
        const qsizetype tail = i;
        while (i < m_n && m_p[i] != m_delim && !isLineEnd(m_p[i]))
            ++i;
        m_scratch.append(m_p + tail, m_p + i);
        const qsizetype n = qsizetype(m_scratch.size());
        if (!inlineField(m_scratch.data(), n, row))
            put(row, n > kShortUnits ? longText(m_scratch.data(), n) : Cells::make(m_scratch.data(), n));
        return i;
    }

    const Unit* m_p;
    qsizetype m_n;
    Unit m_delim;
    std::basic_string<Unit> m_scratch;
    std::vector<LastField> m_last;
    int m_shortShift;
    std::vector<ShortText> m_short;
    int m_longShift;
    std::vector<LongText> m_long;
    std::array<std::uint8_t, 256> m_class{};
    qsizetype m_pending = 0; // empty fields read but not yet added
    std::vector<CellText> m_row; // the line being read
};

// Rows parsed and waiting to be filed into the grid: their cells one after another.
struct ParsedRows {
    std::vector<CellText> cells;
    std::vector<std::size_t> ends; // where each row's cells end
    std::vector<int> widths;
};

// Hands batches of rows from the parsing thread to the one filing them; a few wait at most,
// so memory stays bounded whichever side is slower.
class RowQueue {
public:
    // False once the filing side has stopped: the parser should give up.
    bool push(ParsedRows&& rows)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [this] { return m_waiting.size() < 2 || m_stopped; });
        if (m_stopped)
            return false;
        m_waiting.push_back(std::move(rows));
        m_notEmpty.notify_one();
        return true;
    }
    void finish(std::exception_ptr failure)
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_failure = std::move(failure);
        m_notEmpty.notify_one();
    }
    // False when no more rows will come.
    bool pop(ParsedRows& rows)
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [this] { return !m_waiting.empty() || m_done; });
        if (m_waiting.empty())
            return false;
        rows = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_notFull.notify_one();
        return true;
    }
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_notFull.notify_all();
    }
    std::exception_ptr failure()
    {
        std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_notFull, m_notEmpty;
    std::deque<ParsedRows> m_waiting;
    bool m_done = false, m_stopped = false;
    std::exception_ptr m_failure;
};

struct ParsingStopped {};

bool needsQuotes(QStringView s)
{
    // Semicolons and tabs too: an unquoted one could make a reader take it for the delimiter.
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == ',' || u == '"' || u == '\r' || u == '\n' || u == ';' || u == '\t')
            return true;
    }
    return false;
}

} // namespace

void Grid::LoadFromCSV(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(path + QStringLiteral(": ") + file.errorString());
    LoadFromCSV(file, path);
}

// Read, not mapped: a mapped file that shrinks while it is parsed (another program rewrites
// it) kills the process with a bus error. Read and parsed a piece at a time, so the file is
// never held whole beside its table, and a device or pipe without end is stopped at the
// size limit.
void Grid::LoadFromCSV(QIODevice& in, const QString& name, qsizetype pieceBytes)
{
    const auto tooBig = [&name] {
        return Error(QStringLiteral("%1: the file is larger than %2 GB, far more than any segment file")
                         .arg(name)
                         .arg(MaxCSVFileBytes >> 30));
    };
    const qint64 known = in.isSequential() ? -1 : in.size();
    if (known > MaxCSVFileBytes)
        throw tooBig();
    pieceBytes = std::max<qsizetype>(pieceBytes, 1);

    QByteArray buf;
    qsizetype have = 0;
    qint64 total = 0;
    // Appends a piece, or as much as is held already when that is more: a line longer than
    // a piece is parsed again after each read, and doubling the read keeps that linear.
    // False at the end of the input.
    const auto readMore = [&]() -> bool {
        qint64 want = std::min<qint64>(std::max(pieceBytes, have), MaxCSVFileBytes + 1 - total);
        if (known >= 0) // a small file gets a small buffer; a file that grows is still read on
            want = std::min<qint64>(want, std::max<qint64>(known - total, 0) + 65536);
        if (have + want > buf.size()) {
            if (have + want > buf.capacity())
                buf.reserve(std::max<qsizetype>(have + qsizetype(want), 2 * buf.capacity()));
            buf.resize(have + qsizetype(want));
        }
        const qint64 got = in.read(buf.data() + have, want);
        if (got < 0)
            throw Error(name + QStringLiteral(": ") + in.errorString());
        have += qsizetype(got);
        total += got;
        if (total > MaxCSVFileBytes)
            throw tooBig();
        return got > 0;
    };

    bool started = false; // the grid has been cleared
    try {
        bool eof = !readMore();
        while (!eof && have < 3)
            eof = !readMore();
        const auto byteAt = [&buf](qsizetype i) { return static_cast<unsigned char>(buf[i]); };
        const bool utf8 = have >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF;
        const bool utf16 = have >= 2 && ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) || (byteAt(0) == 0xFE && byteAt(1) == 0xFF));
        if (utf16) { // rare: converted whole
            while (!eof)
                eof = !readMore();
            buf.truncate(have);
            started = true;
            LoadFromCSVData(buf);
            return;
        }
        qsizetype skip = utf8 ? 3 : 0;
        while (!eof && have == skip)
            eof = !readMore();
        if (have == skip)
            throw Error(QStringLiteral("File is empty"));
        // Whether bytes read since from hold a line end: only a line end can finish a line.
        const auto lineEndSince = [&](qsizetype from) {
            const char* p = buf.constData() + from;
            const std::size_t n = std::size_t(have - from);
            return std::memchr(p, '\n', n) || std::memchr(p, '\r', n);
        };
        // The delimiter is chosen from the first two lines: have them whole.
        for (bool two = false, look = true; !eof;) {
            if (look) {
                detectDelimiter(buf.constData() + skip, have - skip, &two);
                if (two)
                    break;
            }
            const qsizetype from = have;
            eof = !readMore();
            look = lineEndSince(from);
        }

        started = true;
        GridUpdate update(*this);
        Clear();
        SetRowCount(1);
        m_lastEncoding = utf8 ? TextEncoding::Utf8Bom : TextEncoding::Ansi;
        // The rows to expect, from the lines of what has been read so far.
        qsizetype lines = estimateLines(buf.constData() + skip, have - skip);
        if (!eof && known > have)
            lines = qsizetype(double(lines) * double(known) / double(have) * 1.1) + 64;
        reserveRows(int(std::min<qsizetype>(lines + 1, INT_MAX)));
        m_selected.reserve(std::size_t(std::min<qsizetype>(lines + 1, INT_MAX)));

        const auto stream = [&](auto& parser, auto& emit) {
            for (;;) {
                const qsizetype used = parser.run(emit, eof);
                if (eof)
                    return;
                // The unfinished line moves to the front; the next piece follows it.
                have -= skip + used;
                std::memmove(buf.data(), buf.constData() + skip + used, std::size_t(have));
                skip = 0;
                for (;;) {
                    const qsizetype from = have;
                    eof = !readMore();
                    if (eof || lineEndSince(from))
                        break;
                }
                parser.feed(buf.constData(), have);
            }
        };
        const qsizetype size = known > 0 ? qsizetype(known) : have;
        const auto parse = [&](auto& emit) {
            if (utf8) {
                CsvParser<Utf8Cells> parser(buf.constData() + skip, have - skip, size);
                stream(parser, emit);
            } else {
                CsvParser<AnsiCells> parser(buf.constData() + skip, have - skip, size);
                stream(parser, emit);
            }
        };
        const auto busy = [this] {
            if ((m_rowCount & 0xFFFF) == 0 && OnBusy)
                OnBusy();
        };
        bool inPlace = eof || (known >= 0 && total >= known); // all of it is in hand
        if (!inPlace) {
            // A second thread reads and parses while this one files the rows into the
            // columns (and lets the windows repaint): on two cores the load takes little
            // more than the parse.
            RowQueue queue;
            const auto parseInBatches = [&] {
                std::exception_ptr failure;
                try {
                    constexpr std::size_t batchRows = 8192;
                    // Room for the rows expected, so a short input does not take a megabyte.
                    const std::size_t room = std::min<std::size_t>(batchRows, std::size_t(lines) + 1);
                    ParsedRows batch;
                    const auto fresh = [&batch, room] {
                        batch.cells.reserve(room * 8);
                        batch.ends.reserve(room);
                        batch.widths.reserve(room);
                    };
                    fresh();
                    const auto emit = [&](std::vector<CellText>& row, int width) {
                        std::move(row.begin(), row.end(), std::back_inserter(batch.cells));
                        batch.ends.push_back(batch.cells.size());
                        batch.widths.push_back(width);
                        if (batch.widths.size() == batchRows) {
                            if (!queue.push(std::move(batch)))
                                throw ParsingStopped{};
                            batch = ParsedRows{};
                            fresh();
                        }
                    };
                    parse(emit);
                    if (!batch.widths.empty())
                        queue.push(std::move(batch));
                } catch (const ParsingStopped&) {
                } catch (...) {
                    failure = std::current_exception();
                }
                queue.finish(std::move(failure));
            };
            std::thread parsing;
            try {
                parsing = std::thread(parseInBatches);
            } catch (const std::system_error&) {
                inPlace = true; // no thread to be had (a process or memory limit): read on this one
            }
            if (parsing.joinable()) {
                try {
                    ParsedRows batch;
                    while (queue.pop(batch)) {
                        std::size_t begin = 0;
                        for (std::size_t r = 0; r < batch.widths.size(); ++r) {
                            appendCells(batch.cells.data() + begin, batch.ends[r] - begin, batch.widths[r]);
                            begin = batch.ends[r];
                            busy();
                        }
                    }
                } catch (...) {
                    queue.stop();
                    parsing.join();
                    throw;
                }
                parsing.join();
                if (const std::exception_ptr failure = queue.failure())
                    std::rethrow_exception(failure);
            }
        }
        if (inPlace) {
            const auto emit = [&](std::vector<CellText>& row, int width) {
                appendCells(row, width);
                busy();
            };
            parse(emit);
        }
        SetTopRow(1);
    } catch (const std::bad_alloc&) {
        if (started) {
            Clear();
            SetRowCount(1);
        }
        throw Error(QStringLiteral("Not enough memory to read %1").arg(name));
    } catch (...) {
        if (started) {
            Clear();
            SetRowCount(1);
        }
        throw;
    }
}

void Grid::LoadFromCSVData(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype size = bytes.size();
    const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(data[i]); };

    TextEncoding encoding = TextEncoding::Ansi;
    if (size >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
        encoding = TextEncoding::Utf8Bom;
        data += 3;
        size -= 3;
    } else if (size >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
        encoding = TextEncoding::Utf16LE;
        data += 2;
        size -= 2;
    } else if (size >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF) {
        encoding = TextEncoding::Utf16BE;
        data += 2;
        size -= 2;
    }
    if (size == 0)
        throw Error(QStringLiteral("File is empty"));

    // UTF-16 is parsed as 16-bit units; an odd last byte becomes a replacement character.
    std::u16string wide;
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        const bool big = encoding == TextEncoding::Utf16BE;
        wide.resize(std::size_t(size / 2) + std::size_t(size % 2));
        for (qsizetype i = 0; i + 1 < size; i += 2) {
            const unsigned a = byteAt(i), b = byteAt(i + 1);
            wide[std::size_t(i / 2)] = char16_t(big ? (a << 8 | b) : (b << 8 | a));
        }
        if (size % 2)
            wide.back() = u'\uFFFD';
    }

    GridUpdate update(*this);
    Clear();
    SetRowCount(1);
    m_lastEncoding = encoding;
    const auto emit = [this](std::vector<CellText>& row, int width) {
        appendCells(row, width);
        if ((m_rowCount & 0xFFFF) == 0 && OnBusy)
            OnBusy();
    };
    const auto reserveRows = [this](qsizetype lines) {
        Grid::reserveRows(int(std::min<qsizetype>(lines + 1, INT_MAX)));
        m_selected.reserve(std::size_t(lines) + 1);
    };
    switch (encoding) {
    case TextEncoding::Ansi:
    case TextEncoding::Utf8Bom:
        reserveRows(estimateLines(data, size));
        if (encoding == TextEncoding::Ansi)
            CsvParser<AnsiCells>(data, size, size).run(emit);
        else
            CsvParser<Utf8Cells>(data, size, size).run(emit);
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        reserveRows(estimateLines(wide.data(), qsizetype(wide.size())));
        CsvParser<Utf16Cells>(wide.data(), qsizetype(wide.size()), qsizetype(wide.size())).run(emit);
        break;
    }
    SetTopRow(1);
}

namespace {

// Appends a cell's text as UTF-8; ASCII, the bulk of a segment table, is copied unit by unit.
void appendUtf8(QByteArray& out, QStringView s)
{
    const qsizetype at = out.size();
    out.resize(at + s.size());
    char* d = out.data() + at;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u >= 0x80) {
            out.resize(at + i);
            out += s.sliced(i).toUtf8();
            return;
        }
        d[i] = char(u);
    }
}

} // namespace

namespace {

// One cell as a CSV field, the general way: quoted when it must be, UTF-8.
void appendField(QByteArray& out, QStringView s)
{
    if (needsQuotes(s)) {
        out += '"';
        qsizetype from = 0;
        for (qsizetype q; (q = s.indexOf(QLatin1Char('"'), from)) >= 0; from = q + 1) {
            appendUtf8(out, s.sliced(from, q + 1 - from));
            out += '"';
        }
        appendUtf8(out, s.sliced(from));
        out += '"';
    } else {
        appendUtf8(out, s);
    }
}

// Writes a field at d, which has room for 3 bytes a unit and 2 more: quoted when it must
// be, UTF-8. Returns the end, or null (having written nothing that counts) for a text with
// surrogates, which goes the general way.
char* writeField(char* d, QStringView s)
{
    bool quote = false;
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == ',' || u == '"' || u == '\r' || u == '\n' || u == ';' || u == '\t')
            quote = true;
        else if (u >= 0xD800 && u < 0xE000)
            return nullptr;
    }
    if (quote)
        *d++ = '"';
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            if (u == '"')
                *d++ = '"';
            *d++ = char(u);
        } else if (u < 0x800) {
            *d++ = char(0xC0 | (u >> 6));
            *d++ = char(0x80 | (u & 0x3F));
        } else {
            *d++ = char(0xE0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        }
    }
    if (quote)
        *d++ = '"';
    return d;
}

} // namespace

void Grid::AppendCSVRows(QByteArray& out, int first, int last) const
{
    const int cols = ColumnCount();
    // Written through a pointer into room made ahead; the array is cut to what was written.
    qsizetype at = out.size();
    const auto room = [&out, &at](qsizetype n) {
        if (at + n > out.size())
            out.resize(std::max(at + n, out.size() * 2 + 4096));
        return out.data() + at;
    };
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QStringView s = CellView(c, r);
            char* d = room(3 * s.size() + 3);
            if (c > 0)
                *d++ = ',';
            if (char* end = writeField(d, s)) {
                at = end - out.constData();
                continue;
            }
            at = d - out.constData();
            QByteArray field;
            appendField(field, s);
            std::memcpy(room(field.size() + 2), field.constData(), std::size_t(field.size()));
            at += field.size();
        }
        char* d = room(2);
        d[0] = '\r';
        d[1] = '\n';
        at += 2;
    }
    out.truncate(at);
}

QByteArray Grid::ToCSV() const
{
    QByteArray out(CsvByteOrderMark);
    AppendCSVRows(out, 1, RowCount() - 1);
    return out;
}

void Grid::SaveToCSV(const QString& path) const
{
    // Written a chunk of rows at a time, so the whole table's text is never held at once.
    constexpr int rowsPerChunk = 1000;
    SafeSave save(path);
    save.write(CsvByteOrderMark);
    QByteArray chunk;
    for (int from = 1; from < RowCount(); from += rowsPerChunk) {
        chunk.clear();
        AppendCSVRows(chunk, from, std::min(RowCount() - 1, from + rowsPerChunk - 1));
        save.write(chunk);
    }
    save.commit();
}

} // namespace velt
