// Any bytes as an in-common-with list, applied to a small fixed FTDNA segment file: the list
// check and the filter may refuse the list or fail with velt::Error, never crash. The
// one-pass name matcher must find exactly the rows the plain matching rule names, here with
// the list's own names added as segment names so that both sides of the search are fuzzed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "datafiles/Import.h"
#include "icw/ICW.h"
#include "platform/Error.h"
#include "platform/Grid.h"
#include "state/HeadlessHost.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

namespace {

// FTDNA's older layout: a tester column, names that overlap ("Ann" is too short to match,
// "Mary Jones" holds "Mary Jon"), one name only in upper case, one accented.
const char kSegments[] = "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
                         "Tess,John Smith, 1,1000000,9000000,12.5,1500\r\n"
                         "Tess,Mary Jones, 1,2000000,8000000,8.25,900\r\n"
                         "Tess,Ann, 2,100000,5000000,6.5,700\r\n"
                         "Tess,MARY JON,3,200000,900000,7.5,650\r\n"
                         "Tess,Siobh\xc3\xa1n,X,100,2000000,9.5,800\r\n"
                         "Tess,John Smith, 2,3000000,12000000,9.75,1100\r\n";
const std::vector<QString> kSegmentNames = {QStringLiteral("John Smith"), QStringLiteral("Mary Jones"),
                                            QStringLiteral("Ann"),        QStringLiteral("MARY JON"),
                                            QStringLiteral("Siobhán"),     QStringLiteral("John Smith")};

constexpr int kMaxCompared = 64; // records and names in the matcher check, so one input stays fast

// In memory where there is a tmpfs: rewriting a file on ext4 forces its data to disk on
// every close, which made each input cost tens of milliseconds.
QString scratchFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QDir(shm).exists() ? shm + QStringLiteral("/velt-fuzz-icw-XXXXXX") : QDir::tempPath() + QStringLiteral("/velt-fuzz-icw-XXXXXX");
}

struct Files {
    QTemporaryDir dir{scratchFolder()};
    QString segments;
    QString list;
};

Files& files()
{
    static Files f = [] {
        Files made;
        made.segments = made.dir.filePath(QStringLiteral("segments.csv"));
        made.list = made.dir.filePath(QStringLiteral("icw.csv"));
        QFile out(made.segments);
        if (!made.dir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(kSegments) < 0)
            std::abort();
        return made;
    }();
    return f;
}

void checkMatcher(const velt::Grid& icw)
{
    std::vector<QString> names = kSegmentNames;
    const int records = std::min(icw.RowCount(), kMaxCompared);
    for (int r = 1; r < records; ++r)
        names.push_back(icw.Cell(0, r).trimmed());
    velt::ICWMatcher matcher(names);
    // Built as the filter builds it, knowing the records it will be asked about.
    std::vector<QString> recordNames;
    for (int r = 1; r < records; ++r)
        recordNames.push_back(icw.Cell(0, r));
    velt::ICWMatcher narrowed(names, &recordNames);
    std::vector<int> found, foundNarrowed;
    for (int r = 1; r < records; ++r) {
        const QString record = icw.Cell(0, r);
        matcher.match(record, found);
        narrowed.match(record, foundNarrowed);
        if (foundNarrowed != found)
            std::abort();
        std::vector<int> expected;
        for (int i = 0; i < int(names.size()); ++i)
            if (velt::icwNameMatches(record, names[std::size_t(i)]))
                expected.push_back(i);
        if (found != expected)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Files& f = files();
    {
        QFile list(f.list);
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || list.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    velt::SharedState state;
    velt::initialiseState(state, QLocale(QLocale::English, QLocale::UnitedStates));
    velt::HeadlessHost host;
    if (!velt::loadSegmentFile(state, host, f.segments))
        std::abort();
    const int rowsBefore = state.tmsGrid.RowCount();
    // The last byte settles the mismatch question and how names are made.
    const std::uint8_t flags = size > 0 ? data[size - 1] : 0;
    host.scripted.answers.push_back((flags & 1) != 0);
    state.MainForm.Settings.ParseICW = (flags & 2) != 0;

    bool applied = false;
    try {
        applied = velt::applyICWFile(state, host, f.list);
    } catch (const velt::Error&) {
        if (state.tmsGrid.RowCount() != rowsBefore)
            std::abort(); // a list that fails to read leaves the table as it was
        return 0;
    }
    if (!applied) {
        if (state.tmsGrid.RowCount() != rowsBefore)
            std::abort();
    } else {
        // Each row kept is one segment of the file under a name from the list.
        if (state.tmsGrid.ColumnCount() < velt::SegmentColumns)
            std::abort();
        if (std::int64_t(state.tmsGrid.RowCount() - 1) > std::int64_t(state.tmsICW.RowCount() - 1) * (rowsBefore - 1))
            std::abort();
    }
    checkMatcher(state.tmsICW);
    return 0;
}
