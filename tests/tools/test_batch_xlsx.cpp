/*
 * Checks velt-batch's spreadsheet output against its CSV. For each output mode, small.csv is
 * written both as CSV with --header and as xlsx. The sheet is read back with readXlsx and every
 * cell is compared with the grid loaded from the CSV: numbers by value, texts by trimmed text. A
 * second test checks that --format needs -o and a known format, and that write failures report the
 * file.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "BatchTestSupport.h"
#include "XlsxRead.h"
#include "platform/Grid.h"

using namespace velt::batch;

namespace {

// Maps a column index to one letter, so 0 gives A and 2 gives C; only indexes 0 to 25 map to a
// single letter.
QString columnLetter(int col)
{
    return QString(QChar(u'A' + col));
}

} // namespace

// Each output as a spreadsheet holds the same cells as its CSV with the header row: texts
// as texts, numbers as the numbers the CSV shows.
TEST(BatchXlsx, EveryOutputHoldsTheCsvCells)
{
    QTemporaryDir dir;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QStringList modes[] = {{"--output", "table"},
                                 {"--output", "segment", "--row", "1"},
                                 {"--output", "chromosome"},
                                 {"--output", "name"},
                                 {"--output", "colors"}};
    for (const QStringList& mode : modes) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        const QString csv = dir.filePath("out.csv"), xlsx = dir.filePath("out.xlsx");
        // The reference CSV run includes the header row, so it lines up with the sheet's first
        // row.
        ASSERT_EQ(runInProcess(mode + QStringList{"--header", "-o", csv, batchData("small.csv")}).code, ExitOk);
        const BatchResult r = runInProcess(mode + QStringList{"--format", "xlsx", "-o", xlsx, batchData("small.csv")});
        ASSERT_EQ(r.code, ExitOk) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());

        velt::Grid expected;
        expected.LoadFromCSV(csv); // line k in row k+1
        const velt::test::XlsxSheet sheet = velt::test::readXlsx(xlsx);
        ASSERT_TRUE(sheet.ok);
        EXPECT_TRUE(sheet.headerFrozen);
        // Grid row k holds CSV line k, so grid row 1, the header, matches sheet row 1 and the
        // sheet has one row fewer than the grid.
        ASSERT_EQ(sheet.rows(), expected.RowCount() - 1);
        for (int r = 1; r < expected.RowCount(); ++r) {
            for (int c = 0; c < expected.ColumnCount(); ++c) {
                const QString want = expected.Cell(c, r).trimmed();
                const velt::test::XlsxCell& got = sheet.at(columnLetter(c) + QString::number(r));
                SCOPED_TRACE((columnLetter(c) + QString::number(r) + " " + want).toStdString());
                // A numeric cell must equal the CSV text parsed with the English locale, and that
                // text must parse as a number.
                if (got.number) {
                    bool ok = false;
                    EXPECT_DOUBLE_EQ(got.text.toDouble(), english.toDouble(want, &ok));
                    EXPECT_TRUE(ok);
                } else {
                    EXPECT_EQ(got.text.trimmed(), want);
                }
            }
        }
        // A1 is the header's first cell, which must be bold.
        EXPECT_TRUE(sheet.at("A1").bold);
    }
}

TEST(BatchXlsx, NeedsAFileAndAKnownFormat)
{
    QTemporaryDir dir;
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    // With no -o or an unknown format, the run is a usage error; a missing folder or a directory
    // as the target is a write error that names the file.
    const Case cases[] = {
        {{"--format", "xlsx", batchData("small.csv")}, ExitUsage, "needs a file to write (-o FILE)"},
        {{"--format", "ods", "-o", dir.filePath("x.ods"), batchData("small.csv")}, ExitUsage, "unknown format 'ods'"},
        {{"--format", "xlsx", "-o", dir.filePath("missing/x.xlsx"), batchData("small.csv")}, ExitError, "x.xlsx: "},
        {{"--format", "xlsx", "-o", dir.path(), batchData("small.csv")}, ExitError, ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const BatchResult r = runInProcess(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The failed runs must create neither the missing folder nor the .ods file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.ods")));
}
