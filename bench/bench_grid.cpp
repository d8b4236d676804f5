// bench_grid [ROWS]: loads a generated segment file into the grid and sorts it the way the
// segment table is sorted (chromosome, start, end), then as header clicks on the names and
// on the cM sort it, printing seconds and peak memory.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "gensegments/Generator.h"
#include "platform/Error.h"
#include "platform/Grid.h"
#include "BenchSupport.h"

namespace {

using bench::peakResidentBytes;
using bench::secondsSince;

// The chromosome compare of the segment table: an integer after trimming, else 23 (X).
int chromosomeValue(const QString& s)
{
    // Parses the trimmed text as an integer, and anything that does not parse counts as 23, so " 7
    // " gives 7 while "X" and an empty cell both give 23, placing them after chromosome 22.
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 23;
}

const char* verdict(bool met)
{
    return met ? "ok" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    // std::atoll gives 0 for text that is not a number, so a bad argument falls into the usage
    // message below and exits with 2.
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    if (rows <= 0) {
        std::fputs("usage: bench_grid [ROWS]\n", stderr);
        return 2;
    }

    // The QTemporaryDir removes the generated file and its directory when main returns.
    QTemporaryDir dir;
    const QString path = dir.filePath("segments.csv");
    {
        QFile out(path);
        velt::gen::Options options;
        options.rows = rows;
        // A fixed seed makes every run generate the same file, so timings from different runs can
        // be compared.
        options.seed = 42;
        if (!out.open(QIODevice::WriteOnly) || !velt::gen::writeSegments(options, out)) {
            std::fprintf(stderr, "bench_grid: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const long long fileSize = QFileInfo(path).size();

    velt::Grid grid(7, 1);
    // Every grid step below sits in this try, so a velt::Error from loading, deleting or sorting
    // ends the run at the catch with exit code 1.
    try {
        auto start = std::chrono::steady_clock::now();
        grid.LoadFromCSV(path);
        const double loadSeconds = secondsSince(start);

        // As the import leaves the table: tester column and header line gone.
        start = std::chrono::steady_clock::now();
        grid.DeleteColumn(0);
        grid.DeleteRow(1);
        const double normaliseSeconds = secondsSince(start);

        grid.Mode = velt::SortMode::Indexed;
        grid.MultiColumn = true;
        grid.IgnoreCase = true;
        grid.IgnoreBlanks = true;
        // After the delete, columns 1, 2 and 3 hold chromosome, start and end, which gives the
        // three sort keys in that order.
        grid.SortIndexes = {{1, velt::SortDirection::Ascending},
                            {2, velt::SortDirection::Ascending},
                            {3, velt::SortDirection::Ascending}};
        // Column 0, the names, sorts alphabetically without case, and column 1 uses the custom
        // chromosome rules; every other column is left to Automatic.
        grid.OnSortFormat = [](int col) {
            return col == 0 ? velt::SortFormat::AlphabeticNoCase
                 : col == 1 ? velt::SortFormat::Custom
                            : velt::SortFormat::Automatic;
        };
        // The compare and the sort key both go through chromosomeValue, so "X" ranks as 23 in
        // either path.
        grid.OnCustomCompare = [](const QString& a, const QString& b) {
            const int x = chromosomeValue(a), y = chromosomeValue(b);
            return x < y ? -1 : x > y ? 1 : 0;
        };
        grid.OnCustomSortKey = [](QStringView s) { return double(chromosomeValue(s.toString())); };

        start = std::chrono::steady_clock::now();
        grid.SortIndexed();
        const double sortSeconds = secondsSince(start);

        // Header clicks on the table as loaded: a column of names, then one of numbers.
        start = std::chrono::steady_clock::now();
        grid.HeaderClickSort(0, false);
        const double nameClickSeconds = secondsSince(start);
        start = std::chrono::steady_clock::now();
        // Column 4 is the cM column named in the printout below.
        grid.HeaderClickSort(4, false);
        const double cmClickSeconds = secondsSince(start);

        const long long peak = peakResidentBytes();
        // A zero-byte file gives a ratio of 0, which then passes the 10x check.
        const double ratio = fileSize > 0 ? double(peak) / double(fileSize) : 0;
        std::printf("rows        %lld (grid rows %d, columns %d)\n", rows, grid.RowCount(),
                    grid.ColumnCount());
        std::printf("file size   %.1f MB\n", double(fileSize) / 1e6);
        // Load and sort must be strictly below their targets, while each header click may equal
        // 0.3 s.
        std::printf("load        %.3f s   %s (target < 1.0 s)\n", loadSeconds,
                    verdict(loadSeconds < 1.0));
        std::printf("normalise   %.3f s   (delete column 0 and row 1)\n", normaliseSeconds);
        std::printf("sort        %.3f s   %s (target < 0.5 s)\n", sortSeconds,
                    verdict(sortSeconds < 0.5));
        std::printf("header click on names %.3f s, on cM %.3f s   %s (target 0.3 s each)\n", nameClickSeconds,
                    cmClickSeconds, verdict(nameClickSeconds <= 0.3 && cmClickSeconds <= 0.3));
        std::printf("peak memory %.1f MB = %.1fx file size   %s (target <= 10x)\n",
                    double(peak) / 1e6, ratio, verdict(ratio <= 10.0));
        // The row printed comes after the cM click, so it shows the cM order rather than the
        // chromosome sort.
        std::printf("first row   %s | %s | %s | %s\n", qPrintable(grid.Cell(0, 1)),
                    qPrintable(grid.Cell(1, 1)), qPrintable(grid.Cell(2, 1)),
                    qPrintable(grid.Cell(3, 1)));
    } catch (const velt::Error& e) {
        std::fprintf(stderr, "bench_grid: %s\n", qPrintable(e.message()));
        return 1;
    }
    // A MISSED verdict still returns 0; only usage errors and failures give another exit code.
    return 0;
}
