// bench_colorwindow [NAMES...]: opens the colour window on a list of generated names (100,000
// by default) and prints the seconds taken by filling its names grid alone and by the whole
// opening (fill, view reset, first paint), median of five runs each, as wall-clock time and as
// this process's CPU time (the figure to trust on a machine that others load too).

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QApplication>

#include "BenchSupport.h"
#include "colours/ColorWindow.h"
#include "colours/Colors.h"
#include "colours/Painting.h"
#include "state/HeadlessHost.h"
#include "state/SharedState.h"

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const long long count : bench::sizesFrom(argc, argv, {100000})) {
        velt::SharedState state;
        velt::initialiseState(state, QLocale(QLocale::English, QLocale::UnitedStates));
        std::vector<QString> names;
        names.reserve(std::size_t(count));
        for (long long i = 0; i < count; ++i)
            names.push_back(QStringLiteral("Person %1").arg(i, 7, 10, QChar(u'0')));
        state.NameList.build(names);
        velt::BuildColorList(state);
        state.DataLoaded = state.DataProcessed = true;

        std::vector<double> fill, open, fillCpu, openCpu;
        auto cpuSince = [](std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; };
        for (int run = 0; run < 5; ++run) {
            velt::ColorWindowState w;
            const std::clock_t cpu = std::clock();
            auto start = bench::Clock::now();
            velt::fillColorGrid(w, state);
            fill.push_back(bench::secondsSince(start));
            fillCpu.push_back(cpuSince(cpu));
        }
        velt::HeadlessHost host;
        velt::TColorForm form(nullptr, state, host);
        for (int run = 0; run < 5; ++run) {
            const std::clock_t cpu = std::clock();
            auto start = bench::Clock::now();
            form.show();
            form.repaint();
            QCoreApplication::processEvents();
            open.push_back(bench::secondsSince(start));
            openCpu.push_back(cpuSince(cpu));
            form.hide();
        }
        std::printf("colour window, %lld names (median of 5): fill %.3f s (cpu %.3f s), opening %.3f s "
                    "(cpu %.3f s; target < 1 s: %s), peak memory %.0f MiB\n",
                    count, median(fill), median(fillCpu), median(open), median(openCpu),
                    median(openCpu) < 1.0 ? "ok" : "MISSED", bench::peakResidentBytes() / 1048576.0);
    }
    return 0;
}
