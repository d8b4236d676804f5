// Any bytes a user could pick as a segment file: loaded, recognised, checked, and when
// valid, processed and put through the match outputs. Nothing may crash or hang.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "datafiles/Import.h"
#include "platform/Error.h"
#include "state/HeadlessHost.h"
#include "state/SharedState.h"

#include "ProcessAll.h"

namespace {

using FuzzHost = velt::HeadlessHost;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    velt::SharedState state;
    velt::initialiseState(state, QLocale(QLocale::English, QLocale::UnitedStates));
    FuzzHost host;
    try {
        state.tmsGrid.LoadFromCSVData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const velt::Error&) {
        return 0;
    }
    if (!velt::finishSegmentLoad(state, host, QStringLiteral("/nonexistent/fuzz.csv")))
        return 0;
    fuzzing::processAndRunOutputs(state, host, (size % 2) == 0);
    return 0;
}
