/*
 * Builds ColorList for the loaded names and paints the segment table with it.
 * BuildColorList(state) gives every position of NameList its generated colour. ApplyColorFile lays
 * the colour file's records over those, so NameList must already be filled. PaintNameColors reads
 * ColorList to fill each matching row. tbLuminanceChange relights the fills already in the grid
 * and does not reread ColorList.
 */
#include "colours/Painting.h"

#include <unordered_map>

#include <QFileInfo>

#include "colours/ColorText.h"
#include "colours/Hsl.h"
#include "colours/NameColors.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

void BuildColorList(SharedState& s)
{
    s.ColorList = BuildColorList(s.NameList.count(), DisplayLightness(s.MainForm.tbLuminance));
}

bool ApplyColorFile(SharedState& s, Host& host)
{
    if (!QFileInfo::exists(s.ColorFilePath)) {
        BuildColorList(s);
        return true;
    }
    ColorFile file;
    file.setFileName(s.ColorFilePath);
    try {
        file.open();
    } catch (const Error& e) {
        host.dialogs().message(e.message());
        return false;
    }
    BuildColorList(s);
    QStringList bad;
    for (const ColorRecord& r : file.records()) {
        // indexOf finds the first position of the name; a record whose name is not in NameList is
        // skipped without a report, unlike a bad colour text.
        const int i = s.NameList.indexOf(r.name);
        if (i < 0 || i >= s.ColorList.size())
            continue;
        try {
            // The converted value is dropped: the call only proves the text converts, and the text
            // itself is what goes into ColorList.
            TextToColor(r.color);
        } catch (const Error& e) {
            // Say whose colour it was: the message alone does not point into the file.
            bad << QStringLiteral("Color of \"%1\": %2").arg(r.name, e.message());
            continue;
        }
        s.ColorList[i] = r.color; // exactly as stored; the last record of a name wins
    }
    s.cdsColors = std::move(file);
    if (!bad.isEmpty())
        host.dialogs().message(bad.join(u'\n'));
    return true;
}

Argb nameColor(const SharedState& s, const QString& name)
{
    const int i = s.NameList.indexOf(name);
    if (i < 0 || i >= s.ColorList.size())
        return 0;
    return TextToColor(s.ColorList[i]);
}

void PaintNameColors(SharedState& s)
{
    Grid& g = s.tmsGrid;
    std::vector<Argb> colors(s.ColorList.size());
    std::vector<char> known(s.ColorList.size(), 0);
    GridUpdate update(g);
    for (int row = 1; row < g.RowCount(); ++row) {
        if (isNonMatching(g, row))
            continue;
        const int i = RowNameIndex(s.NameList, g, row);
        if (i < 0 || i >= int(colors.size()))
            continue;
        // Rows of one name parse its colour text once; known marks the filled entries separately,
        // because an Argb of 0 could also be a real colour.
        if (!known[i]) {
            colors[i] = TextToColor(s.ColorList[i]);
            known[i] = 1;
        }
        g.SetRowColor(row, colors[i]);
    }
}

void tbLuminanceChange(SharedState& s, Host&)
{
    // With fewer than two colours it returns at once: nothing is relit and colorsChanged is not
    // emitted.
    if (s.ColorList.size() < 2)
        return;
    Grid& g = s.tmsGrid;
    const float lightness = DisplayLightness(s.MainForm.tbLuminance);
    std::unordered_map<Argb, Argb> relit; // rows of one name share a fill
    GridUpdate update(g);
    for (int row = 1; row < g.RowCount(); ++row) {
        if (isNonMatching(g, row))
            continue;
        const Argb fill = g.Color(ColName, row);
        auto it = relit.find(fill);
        if (it == relit.end())
            it = relit.emplace(fill, Relight(fill, lightness)).first;
        g.SetRowColor(row, it->second);
    }
    update.end();
    Q_EMIT s.doc.colorsChanged();
}

} // namespace velt
