// libFuzzer target: any bytes through the CSV reader, then a save and a reload, which must
// give back the same cells. The same bytes read from a device in small pieces must give
// the same table as when read whole: lines, quotes and encodings split across pieces.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>

#include "platform/Error.h"
#include "platform/Grid.h"

namespace {

bool sameCells(const velt::Grid& a, const velt::Grid& b)
{
    if (a.RowCount() != b.RowCount() || a.ColumnCount() != b.ColumnCount())
        return false;
    for (int r = 1; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColumnCount(); ++c)
            if (a.CellView(c, r) != b.CellView(c, r))
                return false;
    return true;
}

// Lone surrogates (possible in UTF-16 input) have no UTF-8 form, so they cannot survive.
bool wellFormed(const velt::Grid& g)
{
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColumnCount(); ++c)
            if (!g.CellView(c, r).isValidUtf16())
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     qsizetype(size));
    velt::Grid grid(0, 1);
    try {
        grid.LoadFromCSVData(bytes);
    } catch (const velt::Error&) {
        return 0;
    }
    if (grid.RowCount() < 2 || grid.ColumnCount() < 1)
        std::abort(); // a load that succeeds has at least one line and one field

    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    velt::Grid pieces(0, 1);
    pieces.LoadFromCSV(device, QStringLiteral("fuzz"), size == 0 ? 1 : 1 + data[0] % 13);
    if (!sameCells(grid, pieces) || pieces.LastLoadEncoding() != grid.LastLoadEncoding())
        std::abort();
    velt::Grid again(0, 1);
    again.LoadFromCSVData(grid.ToCSV());
    if (wellFormed(grid) && !sameCells(grid, again))
        std::abort();
    return 0;
}
