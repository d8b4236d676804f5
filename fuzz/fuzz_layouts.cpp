// The other services' layouts under libFuzzer: the first byte picks a layout, whose header
// line is put before the remaining bytes, so every input reaches the rearranging pass (a
// fuzzer would seldom spell a whole header line by itself). The file is then loaded,
// checked, processed and put through the match outputs as fuzz_import does, and the import
// notes must agree with the table.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QLocale>

#include "datafiles/Import.h"
#include "datafiles/Layouts.h"
#include "platform/Error.h"
#include "state/HeadlessHost.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

#include "ProcessAll.h"

namespace {

void checkReport(const velt::Grid& grid)
{
    const velt::ImportReport& report = velt::lastImportReport();
    if (int(report.rowLines.size()) != grid.RowCount() - 1)
        std::abort(); // one line of the file per row kept
    for (std::size_t i = 1; i < report.rowLines.size(); ++i)
        if (report.rowLines[i] <= report.rowLines[i - 1])
            std::abort();
    if (int(report.notes.size()) > velt::ImportReport::kMaxNotes
        || int(report.notes.size()) > report.skipped + report.changed)
        std::abort();
    for (std::size_t i = 1; i < report.notes.size(); ++i)
        if (report.notes[i].line < report.notes[i - 1].line)
            std::abort();
    for (int row = 1; row < grid.RowCount(); ++row) {
        bool ok = false;
        velt::positionCell(grid.Cell(velt::ColStart, row), &ok);
        if (!ok || grid.Cell(velt::ColName, row).isEmpty())
            std::abort(); // positions read as whole bases; an empty name is shown as "--"
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<velt::SourceLayout>& layouts = velt::sourceLayouts();
    const velt::SourceLayout& layout = layouts[data[0] % layouts.size()];
    QByteArray bytes;
    for (std::size_t i = 0; i < layout.header.size(); ++i) {
        if (i > 0)
            bytes += ',';
        bytes += layout.header[i];
    }
    bytes += "\r\n";
    bytes.append(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    velt::SharedState state;
    velt::initialiseState(state, QLocale(QLocale::English, QLocale::UnitedStates));
    velt::HeadlessHost host;
    try {
        state.tmsGrid.LoadFromCSVData(bytes);
    } catch (const velt::Error&) {
        return 0;
    }
    // The reader may take the bytes for another encoding or separator: then the header is
    // not this layout's after all, and only the absence of a crash is checked.
    const bool source = velt::recogniseHeader(state.tmsGrid) == velt::SegmentLayout::Source;
    if (!velt::finishSegmentLoad(state, host, QStringLiteral("/nonexistent/fuzz.csv")))
        return 0;
    if (source)
        checkReport(state.tmsGrid);
    fuzzing::processAndRunOutputs(state, host, (data[0] & 0x80) != 0);
    return 0;
}
