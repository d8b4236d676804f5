/*
 * Searches the match grid for a name, keeping only hits that land in rows of the wanted kind. find
 * asks for the text and starts the grid's search with FindFirst, then qualifyingHit steps through
 * FindNext until a row qualifies. The kind and NextEnabled stored in MatchSearch let
 * pmFindNextClick go on with the same search later. Either function ends the search when hits run
 * out.
 */
#include "analysis/MatchSearch.h"

#include "platform/Dialogs.h"
#include "platform/Grid.h"

namespace velt {

namespace {

bool qualifies(const Grid& m, int row, MatchSearchKind kind)
{
    return kind == MatchSearchKind::References ? IsReferenceRow(m, row) : IsMatchRow(m, row);
}

void selectHit(Grid& m, int row)
{
    // Selects the hit's row and scrolls it to the top of the view.
    m.SetSelection(CellRange{0, row, 1, row});
    m.SetTopRow(row);
}

// Goes on from a hit until one lands in a row of the wanted kind; -1 when hits run out.
int qualifyingHit(Grid& m, FoundCell hit, MatchSearchKind kind)
{
    while (hit.found() && !qualifies(m, hit.row, kind))
        hit = m.FindNext();
    return hit.found() ? hit.row : -1;
}

void find(Grid& m, MatchSearch& search, Dialogs& dialogs, MatchSearchKind kind)
{
    // The old text is cleared before the prompt. On cancel, Tag and NextEnabled keep their
    // previous values.
    search.MatchFindText.clear();
    const std::optional<QString> text = dialogs.inputQuery(QStringLiteral("Find Name"),
                                                           QStringLiteral("Enter name: "), QString());
    if (!text)
        return;
    search.MatchFindText = *text;
    const FoundCell first = m.FindFirst(search.MatchFindText);
    if (!first.found()) {
        // When there is no hit at all, the message differs by kind and the search state is left as
        // it was.
        dialogs.message(kind == MatchSearchKind::References ? QStringLiteral("No matches")
                                  : u'"' + search.MatchFindText + QStringLiteral("\" not found"));
        return;
    }
    const int row = qualifyingHit(m, first, kind);
    if (row < 0) {
        dialogs.message(QStringLiteral("No matches"));
        search.Tag = MatchSearchKind::None;
        search.NextEnabled = false;
        return;
    }
    selectHit(m, row);
    search.Tag = kind;
    search.NextEnabled = true;
}

} // namespace

bool IsReferenceRow(const Grid& m, int row)
{
    return m.Cell(2, row).isEmpty();
}

// A row with column 2 filled but column 3 empty is neither kind, so both searches pass over it.
bool IsMatchRow(const Grid& m, int row)
{
    return !m.Cell(2, row).isEmpty() && !m.Cell(3, row).isEmpty();
}

void pMFindRefClick(Grid& m, MatchSearch& search, Dialogs& dialogs)
{
    find(m, search, dialogs, MatchSearchKind::References);
}

void pMFindCmpClick(Grid& m, MatchSearch& search, Dialogs& dialogs)
{
    find(m, search, dialogs, MatchSearchKind::Matches);
}

void pmFindNextClick(Grid& m, MatchSearch& search, Dialogs& dialogs)
{
    if (search.Tag == MatchSearchKind::None)
        return;
    const int row = qualifyingHit(m, m.FindNext(), search.Tag);
    if (row < 0) {
        dialogs.message(QStringLiteral("No more matches"));
        search.Tag = MatchSearchKind::None;
        search.NextEnabled = false;
        return;
    }
    selectHit(m, row);
}

} // namespace velt
