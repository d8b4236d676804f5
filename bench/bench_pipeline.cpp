// bench_pipeline [ROWS...]: loads generated FTDNA segment files (100,000 and 1,000,000
// segments unless told) and runs the preparation pipeline on each without a window,
// printing the seconds of every stage, the total, and the peak memory, then the seconds of
// a header click on the processed table's names and on its cM. The largest file is then
// processed once more with no threshold, and its million rows sorted by the same clicks.
// Wall seconds are given with the CPU seconds beside them (which other guests of a shared
// machine disturb least).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "analysis/Pipeline.h"
#include "datafiles/Import.h"
#include "gensegments/Generator.h"
#include "state/HeadlessHost.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"
#include "BenchSupport.h"

namespace {

using bench::Clock;
using bench::peakResidentBytes;
using bench::seconds;

// Each status text starts a stage; its time runs to the next text.
class TimingHost : public velt::HeadlessHost {
public:
    explicit TimingHost(const velt::SharedState& s) : state(s) {}
    void statusChanged() override { marks.push_back({state.MainForm.lblStatus, Clock::now()}); }

    struct Mark {
        QString status;
        Clock::time_point at;
    };
    const velt::SharedState& state;
    std::vector<Mark> marks;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<long long> sizes = bench::sizesFrom(argc, argv, {100'000, 1'000'000});

    QTemporaryDir dir;
    bool allMet = true;
    const auto clicks = [](velt::Grid& g) {
        for (const int col : {int(velt::ColName), int(velt::ColCM)}) {
            const Clock::time_point click = Clock::now();
            const double cpu = bench::cpuSeconds();
            g.HeaderClickSort(col, false);
            std::printf("%s %.3f s (%.3f s CPU)", col == velt::ColName ? "  header click on names" : ", on cM",
                        seconds(click, Clock::now()), bench::cpuSeconds() - cpu);
        }
        std::printf(" (target 0.3 s each)\n");
    };
    for (const long long rows : sizes) {
        const QString path = bench::generatedFile(dir, rows);
        if (path.isEmpty())
            return 1;
        velt::SharedState state;
        velt::initialiseState(state, QLocale(QLocale::English, QLocale::UnitedStates));
        TimingHost host(state);
        const Clock::time_point loadStart = Clock::now();
        const double loadCpu = bench::cpuSeconds();
        if (!velt::loadSegmentFile(state, host, path)) {
            std::fprintf(stderr, "load failed for %lld rows\n", rows);
            return 1;
        }
        const Clock::time_point start = Clock::now();
        const double startCpu = bench::cpuSeconds();
        host.marks.clear();
        velt::ProcessFile(state, host);
        const Clock::time_point end = Clock::now();
        const double endCpu = bench::cpuSeconds();

        std::printf("%lld segments: load %.3f s (%.3f s CPU)\n", rows, seconds(loadStart, start), startCpu - loadCpu);
        for (std::size_t i = 0; i + 1 < host.marks.size(); ++i)
            std::printf("  %-38s %.3f s\n", qPrintable(host.marks[i].status),
                        seconds(host.marks[i].at, host.marks[i + 1].at));
        const double total = seconds(start, end);
        const double target = rows == 1'000'000 ? 2.0 : rows == 100'000 ? 0.2 : 0;
        const bool met = target == 0 || total < target;
        allMet = allMet && met;
        std::printf("  processed in %.3f s (%.3f s CPU) (%s), status \"%s\", peak memory %.0f MB\n", total,
                    endCpu - startCpu, target == 0 ? "no target" : met ? "ok" : "MISSED",
                    qPrintable(state.MainForm.lblStatus), peakResidentBytes() / 1048576.0);

        // Header clicks on the processed table, as the user sorts it: names, then cM.
        clicks(state.tmsGrid);
        if (rows != sizes.back())
            continue;
        velt::SharedState all;
        velt::initialiseState(all, QLocale(QLocale::English, QLocale::UnitedStates));
        all.Threshold = 0.0f;
        velt::HeadlessHost quiet;
        if (!velt::loadSegmentFile(all, quiet, path))
            return 1;
        velt::ProcessFile(all, quiet);
        std::printf("%lld segments with no threshold: %s\n", rows, qPrintable(all.MainForm.lblStatus));
        clicks(all.tmsGrid);
    }
    return allMet ? 0 : 3;
}
