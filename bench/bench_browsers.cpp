// bench_browsers [ROWS...]: the browsers' work on a processed generated FTDNA table
// (1,000,000 segments unless told; threshold 0 and non-matching rows kept, so every
// segment stays), every row selected. Prints the time the browser takes to read the rows
// when the table is processed, then the median of five runs of:
//   output to browser: names listed, the 10 pre-checked drawn, counts (target 0.3 s);
//   repopulate with 25 names checked (target 0.1 s);
//   single view of chromosome 1 with up to 418 names (target 0.3 s);
//   hovering: one hit test, in microseconds.

#include <algorithm>
#include <cstdio>
#include <random>
#include <time.h>
#include <vector>

#include <QCoreApplication>

#include "BenchSupport.h"
#include "analysis/Outputs.h"
#include "analysis/Pipeline.h"
#include "browsers/BrowserLogic.h"
#include "datafiles/Import.h"
#include "state/HeadlessHost.h"
#include "state/SharedState.h"

namespace {

using bench::Clock;
using bench::secondsSince;

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The machine is shared: the processor time is printed beside the wall time.
double lastCpu = 0;

template <typename F> double median(F&& run, int times = 5)
{
    std::vector<double> t, cpu;
    for (int i = 0; i < times; ++i) {
        const Clock::time_point start = Clock::now();
        const double c0 = cpuSeconds();
        run();
        cpu.push_back(cpuSeconds() - c0);
        t.push_back(secondsSince(start));
    }
    std::sort(t.begin(), t.end());
    std::sort(cpu.begin(), cpu.end());
    lastCpu = cpu[cpu.size() / 2];
    return t[t.size() / 2];
}

const char* verdict(double seconds, double target, bool& allMet)
{
    const bool met = seconds <= target;
    allMet = allMet && met;
    return met ? "ok" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<long long> sizes = bench::sizesFrom(argc, argv, {1'000'000});
    QTemporaryDir dir;
    bool allMet = true;
    for (const long long rows : sizes) {
        const QString path = bench::generatedFile(dir, rows);
        if (path.isEmpty())
            return 1;
        velt::SharedState s;
        velt::initialiseState(s, QLocale(QLocale::English, QLocale::UnitedStates));
        velt::HeadlessHost host;
        if (!velt::loadSegmentFile(s, host, path)) {
            std::fprintf(stderr, "load failed for %lld rows\n", rows);
            return 1;
        }
        s.Threshold = 0.0f;
        s.MainForm.Settings.DeleteRows = false;
        velt::ProcessFile(s, host);
        // The browser reads the rows once, at its first drawing; timed apart from the drawing.
        velt::RowCache cache(s.tmsGrid);
        Clock::time_point readStart = Clock::now();
        const double readCpu0 = cpuSeconds();
        cache.ensure(s);
        const double readCpu = cpuSeconds() - readCpu0;
        const double read = secondsSince(readStart);
        velt::outputToBrowser(s);
        std::printf("%lld segments, %d rows processed and selected, %d names\n", rows,
                    s.tmsGrid.RowSelectionCount(), s.NameList.count());
        std::printf("  rows read at the first drawing: %.3f s (cpu %.3f s)\n", read, readCpu);

        velt::Grid names;
        velt::createNamesList(names);
        std::size_t drawn = 0;
        // Each run follows a selection change, which the table reports as a reset.
        const double output = median([&] {
            {
                velt::GridUpdate update(s.tmsGrid);
                s.tmsGrid.SetRowSelect(1, true);
            }
            velt::fillNamesList(names, velt::shownNames(s, cache), velt::BrowserNamesKind, s);
            const velt::BrowserPass pass = velt::browserPass(s, velt::collectCheckedNames(names), cache);
            drawn = 0;
            for (const auto& bars : pass.bars)
                drawn += bars.size();
        });
        std::printf("  output to browser: %.3f s (cpu %.3f s), %zu bars of 10 names (%s)\n", output, lastCpu, drawn,
                    verdict(output, 0.3, allMet));

        for (int r = 1; r <= std::min(25, names.RowCount() - 1); ++r)
            names.SetCheckBoxState(1, r, true);
        const double repopulate = median([&] {
            const velt::BrowserPass pass = velt::browserPass(s, velt::collectCheckedNames(names), cache);
            drawn = 0;
            for (const auto& bars : pass.bars)
                drawn += bars.size();
        });
        std::printf("  repopulate, 25 names: %.3f s (cpu %.3f s), %zu bars (%s)\n", repopulate, lastCpu, drawn,
                    verdict(repopulate, 0.1, allMet));

        velt::Grid detailNames;
        velt::createNamesList(detailNames);
        std::vector<velt::SegmentBar> detailBars;
        velt::SegmentHitIndex index;
        const double single = median([&] {
            velt::fillNamesList(detailNames, velt::shownNames(s, cache, 1), velt::DetailNamesKind, s);
            detailBars = velt::detailPass(s, 1, velt::collectCheckedNames(detailNames), cache);
            index.rebuild(detailBars, velt::detailBarRect().height());
        });
        std::printf("  single view of chromosome 1: %.3f s (cpu %.3f s), %zu bars of %zu names (%s)\n", single, lastCpu,
                    detailBars.size(), velt::collectCheckedNames(detailNames).size(),
                    verdict(single, 0.3, allMet));

        std::mt19937 rng(1);
        std::uniform_real_distribution<double> x(0, 538), y(0, 419);
        const int probes = 100'000;
        int hits = 0;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < probes; ++i)
            hits += index.hit(detailBars, QPointF(x(rng), y(rng))) >= 0;
        std::printf("  hover: %.2f us per hit test (%d of %d points on a bar)\n",
                    secondsSince(start) / probes * 1e6, hits, probes);
    }
    return allMet ? 0 : 3;
}
