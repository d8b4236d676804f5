// bench_icw [ROWS [RECORDS [RUNS [SAMPLE]]]]: the in-common-with step ("Apply ICW..." once the list
// is chosen: list check, re-read of the segment file, matching, rebuilt table) on a
// generated FTDNA segment file (1,000,000 segments unless told) and a generated list (2,000
// records unless told) whose names cover a tenth of the file's matches. Prints the median
// and the range of RUNS runs (5 unless told), the rows written, and, for comparison, the
// plain cross product (every record against every row) measured on SAMPLE records (10
// unless told; 0 skips it) and scaled to the whole list.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "datafiles/Import.h"
#include "icw/ICW.h"
#include "state/HeadlessHost.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"
#include "BenchSupport.h"

namespace {

using bench::Clock;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// A list in FTDNA's 2023 layout: every tenth distinct match of the file (some with a title
// the segment file lacks), padded with people the file does not hold.
QString writeList(const QTemporaryDir& dir, const std::vector<QString>& names, int records)
{
    const QString path = dir.filePath(QStringLiteral("icw.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("\xEF\xBB\xBF" "Full Name,First Name,Middle Name,Last Name,Match Date,Relationship Range,Shared DNA,"
            "Longest Block,Linked Relationship,Ancestral Surnames,Y-DNA Haplogroup,mtDNA Haplogroup,Notes,"
            "Matching Bucket,X-Match\n");
    std::mt19937 rng(7);
    int written = 0;
    for (std::size_t i = 0; i < names.size() && written < records; i += 10, ++written) {
        QString full = names[i];
        if (rng() % 8 == 0)
            full = QStringLiteral("Dr. ") + full;
        const QString quoted = u'"' + QString(full).replace(u'"', QStringLiteral("\"\"")) + u'"';
        f.write((quoted + QStringLiteral(",First,,Last,3/27/2023,3rd Cousin - 5th Cousin,%1,%2,,,,,,Both,\n")
                              .arg(20 + int(rng() % 200))
                              .arg(7 + int(rng() % 40)))
                    .toUtf8());
    }
    for (; written < records; ++written)
        f.write(QStringLiteral("Nobody Number%1,Nobody,,Number%1,3/27/2023,5th Cousin,12,7,,,,,,Both,\n")
                    .arg(written)
                    .toUtf8());
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const int records = argc > 2 ? std::atoi(argv[2]) : 2'000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int sample = std::min(records, argc > 4 ? std::max(0, std::atoi(argv[4])) : 10);

    QTemporaryDir dir;
    const QString segments = bench::generatedFile(dir, rows);
    if (segments.isEmpty())
        return 1;

    std::vector<QString> distinct;
    std::vector<QString> rowNames;
    {
        velt::SharedState state;
        velt::initialiseState(state, kEnglish);
        velt::HeadlessHost host;
        if (!velt::loadSegmentFile(state, host, segments))
            return 1;
        QSet<QString> seen;
        for (int r = 1; r < state.tmsGrid.RowCount(); ++r) {
            const QString& name = state.tmsGrid.Cell(velt::ColName, r);
            rowNames.push_back(name);
            if (!seen.contains(name)) {
                seen.insert(name);
                distinct.push_back(name);
            }
        }
    }
    const QString list = writeList(dir, distinct, records);
    if (list.isEmpty())
        return 1;
    std::printf("segment file: %lld rows, %zu distinct matches; list: %d records\n", rows, distinct.size(), records);

    // Wall-clock seconds, and the process's CPU seconds: on a shared machine the wall clock
    // also counts the time other programs had the processor.
    std::vector<double> times, cpuTimes;
    int written = 0;
    for (int run = 0; run < runs; ++run) {
        velt::SharedState state;
        velt::initialiseState(state, kEnglish);
        velt::HeadlessHost host;
        host.scripted.answers.assign(1, true);
        if (!velt::loadSegmentFile(state, host, segments))
            return 1;
        const Clock::time_point start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        if (!velt::applyICWFile(state, host, list)) {
            std::fprintf(stderr, "the list was refused\n");
            return 1;
        }
        times.push_back(bench::secondsSince(start));
        cpuTimes.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        written = state.tmsGrid.RowCount() - 1;
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double median = times[times.size() / 2];
    const double cpuMedian = cpuTimes[cpuTimes.size() / 2];
    std::printf("ICW step: median %.3f s wall (min %.3f, max %.3f), %.3f s CPU (min %.3f, max %.3f), %d runs, "
                "%d rows written\n",
                median, times.front(), times.back(), cpuMedian, cpuTimes.front(), cpuTimes.back(), runs, written);

    // The plain rule on a sample of records, scaled to the whole list.
    std::vector<QString> recordNames;
    for (std::size_t i = 0; i < distinct.size() && int(recordNames.size()) < sample; i += 10)
        recordNames.push_back(distinct[i]);
    if (sample == 0)
        return median <= 1.0 ? 0 : 2;
    const Clock::time_point plainStart = Clock::now();
    long long plainHits = 0;
    for (const QString& record : recordNames)
        for (const QString& name : rowNames)
            plainHits += velt::icwNameMatches(record, name) ? 1 : 0;
    const double plain = bench::secondsSince(plainStart);
    std::printf("plain cross product: %.3f s for %zu records (%lld hits), about %.1f s for %d records\n", plain,
                recordNames.size(), plainHits, plain / double(std::max<std::size_t>(1, recordNames.size())) * records,
                records);

    const bool met = median <= 1.0;
    std::printf("target (at most 1.0 s): %s\n", met ? "met" : "MISSED");
    return met ? 0 : 2;
}
