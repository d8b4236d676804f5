// bench_matches [ROWS...]: the bulk output modes on generated FTDNA files (10,000 and
// 100,000 segments unless told), threshold 5.0, non-matching rows deleted; prints the match
// rows written and the seconds of the output by chromosome (with the peak memory and the
// cost of reading a screenful of its rows) and of the output by name.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "analysis/Outputs.h"
#include "analysis/Pipeline.h"
#include "datafiles/Import.h"
#include "gensegments/Generator.h"
#include "state/HeadlessHost.h"
#include "state/SharedState.h"
#include "BenchSupport.h"

namespace {

using bench::Clock;
using bench::peakResidentBytes;
using bench::secondsSince;
using bench::seconds;

using QuietHost = velt::HeadlessHost;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<long long> sizes = bench::sizesFrom(argc, argv, {10'000, 100'000});

    QTemporaryDir dir;
    bool allMet = true;
    for (const long long rows : sizes) {
        const QString path = bench::generatedFile(dir, rows);
        if (path.isEmpty())
            return 1;
        velt::SharedState state;
        velt::initialiseState(state, QLocale(QLocale::English, QLocale::UnitedStates));
        velt::configureMatchGrid(state.MatchGrid, state.LocaleFormat);
        QuietHost host;
        if (!velt::loadSegmentFile(state, host, path)) {
            std::fprintf(stderr, "load failed for %lld rows\n", rows);
            return 1;
        }
        state.Threshold = 5.0f;
        state.MainForm.Settings.DeleteRows = true;
        velt::ProcessFile(state, host);
        std::printf("%lld segments, %d after processing\n", rows, state.tmsGrid.RowCount() - 1);

        Clock::time_point start = Clock::now();
        velt::outputByChromosome(state, host);
        const double byChromosome = secondsSince(start);
        const double peakMB = double(peakResidentBytes()) / (1 << 20);
        // The windows' target: the list of 100,000 segments within 4 s and 1 GB.
        const bool met = rows != 100'000 || (byChromosome <= 4.0 && peakMB <= 1024);
        allMet = allMet && met;
        std::printf("  by chromosome: %d match-list rows in %.3f s, peak memory %.0f MB%s\n",
                    state.MatchGrid.RowCount() - 1, byChromosome, peakMB,
                    rows == 100'000 ? (met ? " (ok)" : " (MISSED)") : "");

        // What scrolling costs: the list's rows are made into text as they are read, so
        // read a screenful of 40 rows at a thousand places.
        const velt::Grid& list = state.MatchGrid;
        const int listRows = list.RowCount() - 1;
        if (listRows > 0) {
            start = Clock::now();
            qsizetype units = 0;
            for (int screen = 0; screen < 1000; ++screen) {
                const int top = 1 + int((long long)screen * 7919 % listRows);
                for (int r = top; r < top + 40 && r <= listRows; ++r)
                    for (int c = 0; c < 5; ++c)
                        units += list.Cell(c, r).size() + (list.Color(c, r) != 0);
            }
            std::printf("  a screenful of that list read in %.1f us (%lld units read)\n",
                        secondsSince(start) * 1e6 / 1000, (long long)units);
        }

        start = Clock::now();
        velt::outputByName(state, host);
        std::printf("  by name:       %d match-list rows in %.3f s\n", state.MatchGrid.RowCount() - 1,
                    secondsSince(start));
    }
    return allMet ? 0 : 3;
}
