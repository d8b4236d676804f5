/*
 * Tests the XLSX export by writing a small Grid through saveGridAsXlsx or XlsxWriter and reading
 * the file back with test::readXlsx. Per-column kinds, read with the given locale's separators,
 * turn text into numbers with matching number formats, while text that does not parse stays text.
 * The header row is frozen, bold and filled grey, cell fills carry over with white text on dark
 * fills, and empty cells appear only when they have a fill. XlsxWriter replaces its target only on
 * commit, and unusable targets throw Error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "XlsxRead.h"
#include "platform/Error.h"
#include "platform/XlsxWriter.h"

using namespace velt;

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    // An empty array on failure, so a missing file fails any comparison against expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Header, then rows of a name, a chromosome, a position and a cM value, as a table shows them.
Grid sample()
{
    // SetCell and the styling calls take the column first, then the row, so rows[r][c] goes to (c,
    // r).
    Grid g(4, 4);
    const char* rows[4][4] = {{"Name", "Chr", "Start", "cM"},
                              {"Ann", " 1", "   1.234.567", "   12,50"},
                              {"1234", "X", "X", "-"},
                              {"", "", "", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g.SetCell(c, r, QString::fromUtf8(rows[r][c]));
    g.SetColor(0, 1, 0xFF102040);  // dark: white text
    g.SetColor(1, 1, 0xFFF0F0A0);  // light: default text
    g.SetFontStyles(0, 2, StyleBold);
    // Column 3, row 3 is D4, an empty cell whose fill must still be written.
    g.SetColor(3, 3, 0xFFFF0000);  // an empty cell keeps its fill
    g.SetColWidth(0, 200);
    g.SetColWidth(1, 40);
    return g;
}

// One kind per column: A Text, B General, C Integer and D Decimal2, as the expectations below
// show.
const std::vector<XlsxColumn> kinds = {XlsxColumn::Text, XlsxColumn::General, XlsxColumn::Integer,
                                       XlsxColumn::Decimal2};

} // namespace

TEST(Xlsx, CellsNumbersFillsAndHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.xlsx");
    // German separators: "1.234.567" is a position, "12,50" a cM value.
    saveGridAsXlsx(sample(), path, kinds, QLocale(QLocale::German, QLocale::Germany));
    const test::XlsxSheet s = test::readXlsx(path);
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(s.headerFrozen);
    ASSERT_GE(s.widths.size(), 2u);
    // Widths of 200 and 40 for the first two columns must keep more than their four-to-one ratio.
    EXPECT_GT(s.widths[0], 4 * s.widths[1]);

    struct Expect {
        const char* ref;
        bool number;
        const char* text;
        const char* numFmt;
    };
    const Expect cells[] = {
        {"A1", false, "Name", ""},     {"D1", false, "cM", ""},
        {"A2", false, "Ann", ""},      {"B2", true, "1", ""},
        {"C2", true, "1234567", "#,##0"}, {"D2", true, "12.5", "#,##0.00"},
        {"A3", false, "1234", ""},     {"B3", false, "X", ""}, // a name stays text; X is no number
        {"C3", false, "X", "#,##0"},   {"D3", false, "-", "#,##0.00"},
    };
    for (const Expect& e : cells) {
        SCOPED_TRACE(e.ref);
        const test::XlsxCell& c = s.at(e.ref);
        EXPECT_EQ(c.number, e.number);
        EXPECT_EQ(c.text, e.text);
        EXPECT_EQ(c.numFmt, e.numFmt);
    }
    EXPECT_TRUE(s.at("A1").bold);
    // The header gets a grey fill even though no color was set on it; A3 is bold from
    // SetFontStyles on column 0, row 2.
    EXPECT_EQ(s.at("A1").fill, "FFC0C0C0");
    EXPECT_EQ(s.at("A2").fill, "FF102040");
    EXPECT_EQ(s.at("A2").font, "FFFFFFFF") << "white on a dark fill";
    EXPECT_EQ(s.at("B2").fill, "FFF0F0A0");
    EXPECT_NE(s.at("B2").font, "FFFFFFFF");
    EXPECT_TRUE(s.at("A3").bold);
    EXPECT_FALSE(s.at("B3").bold);
    EXPECT_EQ(s.at("D4").fill, "FFFF0000");
    EXPECT_TRUE(s.sheetXml.contains("<c r=\"D4\"")) << "the filled empty cell is there";
    EXPECT_FALSE(s.sheetXml.contains("<c r=\"A4\"")) << "plain empty cells are left out";
}

TEST(Xlsx, TargetReplacedOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const Grid g = sample();
    {
        XlsxWriter w(path, kinds, QLocale::c());
        w.writeHeader(g);
        w.writeRows(g, 1, 3);
        // The header plus three rows makes four.
        EXPECT_EQ(w.rowsWritten(), 4);
        // Given up before commit: the old file stays.
    }
    EXPECT_EQ(read(path), "old");
    // Hidden files are listed too, so a leftover temporary file of either kind would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.xlsx"}) << "no leftovers";

    XlsxWriter w(path, kinds, QLocale::c());
    w.writeHeader(g);
    w.writeRows(g, 1, 3);
    // A second header after rows have been written throws Error.
    EXPECT_THROW(w.writeHeader(g), Error);
    w.commit();
    // An XLSX file is a zip archive, so the committed file starts with the "PK" signature.
    EXPECT_TRUE(read(path).startsWith("PK"));
}

TEST(Xlsx, UnwritableTargetFailsBeforeWriting)
{
    QTemporaryDir dir;
    // A missing parent folder and an existing directory must both fail in the constructor, before
    // anything is written.
    for (const QString& path : {dir.filePath("missing/s.xlsx"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        try {
            XlsxWriter w(path, kinds, QLocale::c());
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    if (QFile::exists("/dev/full")) {
        XlsxWriter w("/dev/full", kinds, QLocale::c());
        w.writeHeader(sample());
        // /dev/full opens without complaint; the failure shows up only at commit.
        EXPECT_THROW(w.commit(), Error) << "a full disk";
    }
}
