/*
 * Tests Grid's CSV reading and writing. LoadFromCSVData parses bytes, while LoadFromCSV reads a
 * path or a QIODevice in pieces of a given size. Both replace the grid's contents with the parsed
 * rows from row 1 on, leaving row 0 empty. They pick the encoding from a byte order mark
 * (Windows-1252 when there is none) and pick comma, semicolon or tab by counting each in the first
 * two lines, with comma winning a tie. ToCSV and SaveToCSV write UTF-8 with a mark and CRLF,
 * quoting fields as needed and skipping row 0. Failures throw Error. The tests check that
 * splitting input changes nothing, that failed reads or saves leave earlier state, and that
 * hostile input never ends the process.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/Error.h"
#include "platform/Grid.h"

using namespace velt;

namespace {

using Rows = std::vector<QStringList>;

// Data rows 1..RowCount-1, each with ColumnCount cells.
Rows rowsOf(const Grid& g)
{
    Rows out;
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.ColumnCount(); ++c)
            row << g.Cell(c, r);
        out.push_back(row);
    }
    return out;
}

// Pads the expected rows to the widest, as the grid reads them.
Rows padded(Rows rows)
{
    qsizetype width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.size());
    for (auto& r : rows)
        while (r.size() < width)
            r << QString();
    return rows;
}

// Puts the matching byte order mark first, then writes each UTF-16 code unit high byte first for
// big-endian and low byte first otherwise. Characters outside the BMP come out as surrogate pairs
// because QString iterates code units.
QByteArray utf16(const QString& s, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// Returns the Error message from LoadFromCSVData, or an empty string on success; the grid keeps
// whatever the load left in it.
QString loadError(Grid& g, const QByteArray& bytes)
{
    try {
        g.LoadFromCSVData(bytes);
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file yields a marker text, not empty bytes, so it never matches an expected
    // empty or short content by accident.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Checking the written count catches a short write that would make the input differ from what
    // the test states.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(CsvLoad, FieldsQuotesDelimitersAndLineEnds)
{
    struct Case {
        const char* name;
        QByteArray text;
        Rows expected;
    } cases[] = {
        {"CRLF", "a,b,c\r\nd,e,f\r\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
        {"LF, no final break", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"CR", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"mixed line ends", "a\rb\nc\r\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"empty line inside is a row", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"empty fields", ",a,,\n", {{"", "a", "", ""}}},
        {"widest line sets the width", "a\nb,c,d\n", {{"a"}, {"b", "c", "d"}}},
        {"quoted delimiter", "\"x,y\",z", {{"x,y", "z"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",b", {{"say \"hi\"", "b"}}},
        {"line breaks inside quotes", "\"l1\r\nl2\rl3\",b\nc,d", {{"l1\r\nl2\rl3", "b"}, {"c", "d"}}},
        {"empty quoted field", "\"\",x", {{"", "x"}}},
        {"quote inside a plain field is text", "ab\"c,d", {{"ab\"c", "d"}}},
        {"text after the closing quote is kept", "\"ab\"cd,e", {{"abcd", "e"}}},
        {"blanks are kept", " a , \"b\" ", {{" a ", " \"b\" "}}},
        {"semicolon", "a;b;c\n1;2,5;3", {{"a", "b", "c"}, {"1", "2,5", "3"}}},
        {"tab", "a\tb,c\n1\t2", {{"a", "b,c"}, {"1", "2"}}},
        {"comma wins a tie", "a,b;c\n", {{"a", "b;c"}}},
        {"quoted delimiters are not counted", "\"a;b;c\",d\n", {{"a;b;c", "d"}}},
        {"only the first two lines decide", "a,b\nc,d\ne;f;g;h\n", {{"a", "b"}, {"c", "d"}, {"e;f;g;h"}}},
        {"second line decides", "a\nb;c;d\n", {{"a"}, {"b", "c", "d"}}},
        {"one column", "x\ny\nz\n", {{"x"}, {"y"}, {"z"}}},
        {"line break only", "\n", {{""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(0, 1);
        g.LoadFromCSVData(c.text);
        // Every row is padded to the widest line, so "a\nb,c,d\n" is expected as {a,"",""} and
        // {b,c,d}. RowCount is the row count plus row 0, which gives 4 for "a\n\nb\n".
        const Rows expected = padded(c.expected);
        EXPECT_EQ(rowsOf(g), expected);
        EXPECT_EQ(g.RowCount(), int(expected.size()) + 1);
        EXPECT_EQ(g.Cell(0, 0), QString()); // row 0 stays empty
    }
}

// Names recur all over a file. Texts that differ only in the middle of a long name stay
// apart, and the rows of one name share a single string, in every encoding and quoted or not.
TEST(CsvLoad, RecurringLongTextsStayApartAndShareTheirString)
{
    const QString a = QStringLiteral("Annabel Rosamund Fitzwilliam-Smythe");
    QString b = a;
    b[9] = u'r'; // outside the name's first, middle and last eight bytes
    QString c = a;
    c[2] = u'm';
    // The three names repeat out of order. Odd-indexed rows are written inside quotes, so c
    // appears quoted at row 3 and plain at row 6.
    const QStringList names = {a, b, a, c, b, a, c};
    QString file = QStringLiteral("Name,n\n");
    for (int i = 0; i < names.size(); ++i)
        file += (i % 2 ? u'"' + names[i] + u'"' : names[i]) + QStringLiteral(",%1\n").arg(i);
    // The three encodings are Latin-1 without a mark, UTF-8 with a mark, and UTF-16 little-endian
    // with a mark. The names are ASCII, so all three must read alike.
    const QList<QByteArray> encodings = {file.toLatin1(), "\xEF\xBB\xBF" + file.toUtf8(), utf16(file, false)};
    for (const QByteArray& bytes : encodings) {
        Grid g(0, 1);
        g.LoadFromCSVData(bytes);
        // The file's own Name,n line becomes grid row 1, so names[i] lands at row 2 + i.
        ASSERT_EQ(g.RowCount(), 2 + names.size());
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(g.Cell(0, 2 + i), names[i]) << "row " << i;
        // Equal data pointers mean both cells refer to one stored string, even though one copy was
        // quoted and the other was not.
        EXPECT_EQ(g.CellView(0, 2 + 3).data(), g.CellView(0, 2 + 6).data()) << "quoted and plain";
    }
}

TEST(CsvLoad, ByteOrderMarkDecidesTheEncoding)
{
    // The second line holds one comma and one semicolon, and the first line holds one comma. Comma
    // wins with two against one, so "œ;1" stays a single cell.
    const QString accented = QString::fromUtf8("Zoë,Łukasz €\r\nœ;1,2");
    const Rows accentedRows = padded({{QString::fromUtf8("Zoë"), QString::fromUtf8("Łukasz €")},
                                      {QString::fromUtf8("œ;1"), "2"}});
    struct Case {
        const char* name;
        QByteArray bytes;
        Grid::TextEncoding encoding;
        Rows expected;
    } cases[] = {
        {"Windows-1252 without a mark", "\xE9t\xE9,\x80,\x9C,\x81", Grid::TextEncoding::Ansi,
         {{QString::fromUtf8("été"), QString::fromUtf8("€"), QString::fromUtf8("œ"),
           QString(QChar(0x81))}}},
        {"UTF-8 without a mark reads as Windows-1252", "Jos\xC3\xA9", Grid::TextEncoding::Ansi,
         {{QString::fromUtf8("JosÃ©")}}},
        {"UTF-8 mark", "\xEF\xBB\xBF" + accented.toUtf8(), Grid::TextEncoding::Utf8Bom, accentedRows},
        {"UTF-16 LE mark", utf16(accented, false), Grid::TextEncoding::Utf16LE, accentedRows},
        {"UTF-16 BE mark", utf16(accented, true), Grid::TextEncoding::Utf16BE, accentedRows},
        {"UTF-16 odd last byte", QByteArray("\xFF\xFE" "a\0b", 5), Grid::TextEncoding::Utf16LE,
         {{QStringLiteral("a\uFFFD")}}},
        {"a cell may begin with a mark character", "\xEF\xBB\xBF\xEF\xBB\xBF" "a,\xEF\xBB\xBF" "b",
         Grid::TextEncoding::Utf8Bom, {{QStringLiteral("\uFEFFa"), QStringLiteral("\uFEFFb")}}},
        {"invalid UTF-8 after the mark", "\xEF\xBB\xBF" "a\xFF" "b,\xC3", Grid::TextEncoding::Utf8Bom,
         {{QStringLiteral("a\uFFFDb"), QStringLiteral("\uFFFD")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(0, 1);
        g.LoadFromCSVData(c.bytes);
        EXPECT_EQ(g.LastLoadEncoding(), c.encoding);
        EXPECT_EQ(rowsOf(g), c.expected);
    }
}

TEST(CsvLoad, SurrogatesAndOverlongsAfterAUtf8MarkBecomeReplacements)
{
    Grid g(0, 1);
    // Each cell carries a byte sequence that UTF-8 forbids. It must become U+FFFD rather than a
    // surrogate or a decoded character, leaving the text valid UTF-16 with x and y intact around
    // it.
    g.LoadFromCSVData("\xEF\xBB\xBF" "x\xED\xA0\x80y,\xC0\xAF,\xF4\x90\x80\x80");
    ASSERT_EQ(g.ColumnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const QString cell = g.Cell(c, 1);
        EXPECT_TRUE(cell.contains(QChar(0xFFFD)));
        EXPECT_TRUE(cell.isValidUtf16());
    }
    EXPECT_TRUE(g.Cell(0, 1).startsWith('x') && g.Cell(0, 1).endsWith('y'));
}

TEST(CsvLoad, EmptyFileIsAnErrorAndKeepsTheGrid)
{
    // A byte order mark with nothing after it counts as empty too. The failed load must leave the
    // earlier keep,me row in place.
    const QByteArray empties[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (const QByteArray& bytes : empties) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        Grid g;
        g.LoadFromCSVData("keep,me\n");
        EXPECT_EQ(loadError(g, bytes), "File is empty");
        EXPECT_EQ(g.Cell(1, 1), "me");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.csv");
    writeFile(path, "");
    Grid g;
    try {
        g.LoadFromCSV(path);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "File is empty");
    }
}

TEST(CsvLoad, UnopenableFileGivesTheSystemReason)
{
    QTemporaryDir dir;
    // One path fails on a missing folder and the other on a missing file.
    const QString paths[] = {dir.filePath("missing/nothing.csv"), dir.filePath("nothing.csv")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // The probe opens the same path first, so its errorString is the reason the loader must
        // report after the path and a colon.
        QFile probe(path);
        ASSERT_FALSE(probe.open(QIODevice::ReadOnly));
        Grid g;
        try {
            g.LoadFromCSV(path);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), path + ": " + probe.errorString()) << "which file, and why";
            EXPECT_FALSE(probe.errorString().isEmpty());
        }
    }
}

TEST(CsvLoad, ReplacesCellsPropertiesAndSelectionButKeepsSortList)
{
    Grid g(3, 1);
    g.AppendRow({"old", "x", "y"});
    g.AppendRow({"old2", "x", "y"});
    g.AppendRow({"old3", "x", "y"});
    g.SetCell(1, 0, "header");
    g.SetColor(0, 1, 0xFF112233);
    g.SetFontStyles(1, 2, StyleBold);
    g.AddCheckBox(0, 3, true);
    g.SelectRows(1, 2);
    // The load must clear cells, header, colours, styles, checkboxes and selection but leave this
    // sort list.
    g.SortIndexes = {{1, SortDirection::Descending}};

    g.LoadFromCSVData("a,b\n");
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(rowsOf(g), Rows({{"a", "b", ""}})); // the width grows, never shrinks
    EXPECT_EQ(g.Cell(1, 0), QString());
    EXPECT_EQ(g.Color(0, 1), 0u);
    EXPECT_EQ(g.FontStyles(1, 2), 0);
    EXPECT_FALSE(g.HasCheckBox(0, 3));
    EXPECT_EQ(g.RowSelectionCount(), 0);
    ASSERT_EQ(g.SortIndexes.size(), 1u);
    EXPECT_EQ(g.SortIndexes[0].column, 1);
}

TEST(CsvLoad, BadInputNeverBreaksTheReader)
{
    // A fixed seed gives the same 8192 random bytes on every run.
    std::mt19937 rng(7);
    QByteArray binary;
    for (int i = 0; i < 8192; ++i)
        binary.append(char(rng() & 0xFF));
    // A 50 MB line of long quoted fields with doubled quotes: a quadratic step would hang.
    QByteArray chunk(999, 'z');
    chunk += "\"\"";
    // Each chunk is 999 z's plus a doubled quote that reads as one quote. Fifty thousand chunks
    // therefore give a first cell of 50,000 * 1000 characters, followed by the cell tail.
    QByteArray longLine = "\"" + chunk.repeated(50'000) + "\",tail";

    struct Case {
        const char* name;
        QByteArray bytes;
        int rows, columns; // -1: not checked
    } cases[] = {
        {"binary", binary, -1, -1},
        {"binary after a UTF-8 mark", "\xEF\xBB\xBF" + binary, -1, -1},
        {"binary after a UTF-16 mark", "\xFE\xFF" + binary, -1, -1},
        {"NUL bytes", QByteArray("a\0b,\0\n\0", 7), 3, 2},
        {"unbalanced quote runs to the end", "a,\"bc\nd,e", 2, 2},
        {"lone quote", "\"", 2, 1},
        {"doubled quote at the end", "\"a\"\"", 2, 1},
        {"a 50 MB line", longLine, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(0, 1);
        ASSERT_NO_THROW(g.LoadFromCSVData(c.bytes));
        if (c.rows >= 0) {
            EXPECT_EQ(g.RowCount(), c.rows);
            EXPECT_EQ(g.ColumnCount(), c.columns);
        }
        // What was read survives a save and a reload.
        Grid again(0, 1);
        // Whatever was read is written with ToCSV and loaded again; the rows must match unless
        // lone surrogates were read.
        again.LoadFromCSVData(g.ToCSV());
        // Lone surrogates (from UTF-16 input) have no UTF-8 form and cannot come back.
        const Rows read = rowsOf(g);
        bool wellFormed = true;
        for (const QStringList& r : read)
            for (const QString& cell : r)
                wellFormed = wellFormed && cell.isValidUtf16();
        if (wellFormed)
            EXPECT_EQ(rowsOf(again), read);
    }
    Grid g;
    g.LoadFromCSVData(QByteArray("a\0b,\0\n\0", 7));
    // NUL bytes stay as characters. The lone NUL after the line feed forms a second data row,
    // hence RowCount 3.
    EXPECT_EQ(g.Cell(0, 1), QString("a") + QChar(0) + "b");
    EXPECT_EQ(g.Cell(1, 1), QString(QChar(0)));
    g.LoadFromCSVData("a,\"bc\nd,e");
    // An unclosed quote runs to the end of the input, taking in the line break and the comma.
    EXPECT_EQ(g.Cell(1, 1), "bc\nd,e");
    g.LoadFromCSVData(longLine);
    EXPECT_EQ(g.Cell(0, 1).size(), 50'000 * 1000);
    EXPECT_EQ(g.Cell(1, 1), "tail");
}

namespace {

// Gives `good` bytes of segment lines, then fails as a disk or a network share can.
class FailingDevice final : public QIODevice {
public:
    // The device opens itself read-only, so it can be handed straight to LoadFromCSV.
    explicit FailingDevice(qint64 good) : m_good(good) { open(QIODevice::ReadOnly); }
    // Reports a stream without a known size, like a pipe.
    bool isSequential() const override { return true; }

protected:
    // Serves bytes of the repeating 30-byte line, indexed modulo its length, until m_good bytes
    // have gone; every later read returns -1 with an I/O error string. With good = 100, that is
    // three whole lines and 10 bytes of a fourth.
    qint64 readData(char* data, qint64 max) override
    {
        if (m_at >= m_good) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const QByteArray line = "Ann Smith,1,1000,2000,7.5,700\n";
        const qint64 n = std::min(max, m_good - m_at);
        for (qint64 i = 0; i < n; ++i)
            data[i] = line[int((m_at + i) % line.size())];
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // m_good is the byte count served before failing; m_at is how many bytes have been served so
    // far.
    qint64 m_good, m_at = 0;
};

} // namespace

// A read that fails partway through a large file, while earlier pieces are being filed into
// the table: the system's reason with the file's name, and no half table left behind.
TEST(CsvLoad, AReadFailingPartwayGivesTheReasonAndLeavesNoRows)
{
    // With 1 MiB pieces, the failure comes inside the first piece at 100 bytes and after several
    // parsed pieces at 3 and 13 MiB.
    for (const qint64 good : {qint64(100), qint64(3) << 20, qint64(13) << 20}) {
        Grid g(0, 1);
        FailingDevice in(good);
        try {
            g.LoadFromCSV(in, QStringLiteral("segments.csv"), 1 << 20);
            FAIL() << "no error after " << good << " bytes";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "segments.csv: Input/output error") << good;
        }
        // Only row 0 remains: rows parsed before the failure are discarded.
        EXPECT_EQ(g.RowCount(), 1) << good;
    }
}

// A file is read a piece at a time: wherever a piece ends (inside a quote, between CR and
// LF, after a delimiter), the table is the one the whole text gives.
TEST(CsvLoad, ReadingInPiecesGivesTheSameTable)
{
    // The inputs put piece boundaries inside quotes, between CR and LF, after delimiters, inside a
    // UTF-8 mark and multibyte characters, and inside UTF-16 pairs. They also include a mark-only
    // file that is empty.
    const QByteArray inputs[] = {
        "a,b,c\r\nd,e,f\r\n",
        "a\rb\nc\r\nd",
        "a\n\nb\n,a,,\n",
        "\"l1\r\nl2\rl3\",b\nc,d\r\n\"say \"\"hi\"\"\",\"\"\r\n",
        "\"ab\"cd,e\n\"unclosed,x\ny,z",
        "a;b;c\n1;2,5;3\n4;5;6",
        "a\nb;c;d\n",
        "x,y,\r\n,,,,,,,,\r\n1,2,3",
        "\xEF\xBB\xBF" "Nam\xC3\xA9,Chr\r\nZo\xC3\xAB,1\r\n",
        "Jos\xE9,1\nJos\xE9,2\n",
        QByteArray("\xFF\xFE" "a\0,\0b\0\n\0", 10),
        "\xEF\xBB\xBF",
        "\n",
    };
    for (const QByteArray& bytes : inputs) {
        Grid whole(0, 1);
        // The whole-text load is the reference. For the mark-only input its result is the "File is
        // empty" error, which every piece size must repeat.
        const QString wholeError = loadError(whole, bytes);
        for (qsizetype piece : {1, 2, 3, 5, 8, 4096}) {
            SCOPED_TRACE(bytes.toStdString() + " in pieces of " + std::to_string(piece));
            QBuffer in;
            in.setData(bytes);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            Grid g(0, 1);
            QString error;
            try {
                g.LoadFromCSV(in, QStringLiteral("test.csv"), piece);
            } catch (const Error& e) {
                error = e.message();
            }
            EXPECT_EQ(error, wholeError);
            EXPECT_EQ(rowsOf(g), rowsOf(whole));
            EXPECT_EQ(g.RowCount(), whole.RowCount());
            EXPECT_EQ(g.ColumnCount(), whole.ColumnCount());
            EXPECT_EQ(g.LastLoadEncoding(), whole.LastLoadEncoding());
        }
    }
}

// A reading thread that cannot start (a limit on processes or on memory) must not end the
// program: the rows are read on the calling thread instead. Run in a child process, whose
// address space is capped just above what it uses, so no thread stack fits.
TEST(CsvLoad, ReadsOnTheCallingThreadWhenNoThreadCanStart)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the cap leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizers need more address space than the cap leaves";
#endif
#endif
    // Five hundred segment lines; loading them whole gives the rows the child must reproduce.
    QByteArray bytes;
    for (int i = 0; i < 500; ++i)
        bytes += "Tess,Ann " + QByteArray::number(i % 37) + ",1," + QByteArray::number(i * 1000) + ",9000000,10.5,500\r\n";
    Grid whole(0, 1);
    whole.LoadFromCSVData(bytes);
    const Rows expected = rowsOf(whole);

    // The address-space cap and any crash stay in the child process. The parent learns the outcome
    // only from the exit code.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        Grid g(0, 1);
        long pages = 0;
        // The first field of statm is the process's total virtual size in pages. The cap is that
        // size plus 2 MiB.
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlimit cap{rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (2u << 20),
                         rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (2u << 20)};
        // Exit code 3 marks the test as not runnable here, because the size could not be read or
        // the cap could not be set.
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(3);
        try {
            // std::thread throws std::system_error when no thread can start. If one starts anyway,
            // the cap has no effect here and the child exits with 3.
            std::thread([] {}).join();
            ::_exit(3); // the cap did not stop a thread here
        } catch (const std::system_error&) {
        }
        try {
            g.LoadFromCSV(in, QStringLiteral("test.csv"), 256); // pieces: a thread would be used
        } catch (const Error&) {
            ::_exit(2);
        } catch (...) {
            ::_exit(4); // what a caller does not catch: the program would end
        }
        ::_exit(rowsOf(g) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended on signal " << WTERMSIG(status);
    // Exit codes: 3 skips, 0 passes, and the message explains 1, 2 and 4.
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "an address-space cap does not stop threads here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: other rows, 2: an error, 4: an exception no caller expects";
}

TEST(CsvSave, WritesQuotedCrlfUtf8WithMarkAndReadsBack)
{
    // Row 0 is set only to show that it is not written. The short row is padded to the grid's
    // three columns as "short,,".
    Grid g(3, 1);
    g.SetCell(0, 0, "header is not written");
    g.AppendRow({"plain", "a,b", "say \"hi\""});
    g.AppendRow({"two\r\nlines", "", QString::fromUtf8("José €")});
    g.AppendRow({"semi;colon", "tab\there", " blanks "});
    g.AppendRow({"short"});

    // Fields holding a comma, quote, line break, semicolon or tab are quoted, with inner quotes
    // doubled. Leading and trailing blanks and non-ASCII text are written bare.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "plain,\"a,b\",\"say \"\"hi\"\"\"\r\n"
                                "\"two\r\nlines\",," + QString::fromUtf8("José €").toUtf8() + "\r\n"
                                "\"semi;colon\",\"tab\there\", blanks \r\n"
                                "short,,\r\n";
    EXPECT_EQ(g.ToCSV(), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    // An older, longer file is written first, so the save must replace it entirely; the listing
    // then shows no other file left behind.
    writeFile(path, "an older, longer file that is replaced");
    g.SaveToCSV(path);
    EXPECT_EQ(fileBytes(path), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"});

    Grid back(0, 1);
    back.LoadFromCSV(path);
    EXPECT_EQ(back.LastLoadEncoding(), Grid::TextEncoding::Utf8Bom);
    EXPECT_EQ(rowsOf(back), rowsOf(g));
}

TEST(CsvSave, FailureThrowsAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    Grid g(1, 1);
    for (int i = 0; i < 2000; ++i)
        g.AppendRow({QString("row %1 with some text").arg(i)});

    // A save into a folder that does not exist must throw and create nothing.
    const QString missing = dir.filePath("no/such/folder/out.csv");
    try {
        g.SaveToCSV(missing);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(missing));

    // A write that fails half-way (the file size limit stands in for a full disk).
    const QString path = dir.filePath("keep.csv");
    writeFile(path, "old content");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going past the size limit makes the write fail instead of ending the
    // process. The limit and handler are restored before any expectation runs.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 bytes is far below the 2000 rows of text, so the save fails partway through.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        g.SaveToCSV(path);
    } catch (const Error& e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(fileBytes(path), "old content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.csv"});
}

TEST(CsvLoad, AFileThatShrinksWhileItIsReadNeverKillsTheProcess)
{
    // A file being rewritten by another program: whatever the loader sees, it must end in
    // rows or an error, never in a signal.
    QTemporaryDir dir;
    const QString path = dir.filePath("shrinking.csv");
    // The file is 100,000 copies of a 27-byte line, about 2.7 MB.
    QByteArray line("Tess,Ann,1,100,200,10,500\r\n");
    QByteArray big;
    for (int i = 0; i < 100000; ++i)
        big += line;
    for (int round = 0; round < 3; ++round) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(big);
        }
        // Another thread cuts the file to 1000 bytes after 0, 2 or 4 ms, so the cut lands at
        // different points of the load in each round.
        std::thread cut([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 2));
            QFile::resize(path, 1000);
        });
        Grid g;
        try {
            g.LoadFromCSV(path);
            // Either rows or an Error with a message is acceptable; only a signal would be a
            // failure.
            EXPECT_GE(g.RowCount(), 2);
        } catch (const Error& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        cut.join();
    }
}
