#pragma once

// Searching the match list: for a reference (or name header) row, for a match row, and the
// next hit of the running search.

#include <QString>

namespace velt {

class Grid;
class Dialogs;

// What the running search looks for: "&Next Match (F3)" goes on with the same kind.
enum class MatchSearchKind {
    None,       // no search running
    References, // reference and name header rows
    Matches,    // match and no-match rows
};

struct MatchSearch {
    QString MatchFindText;
    MatchSearchKind Tag = MatchSearchKind::None;
    bool NextEnabled = false; // "&Next Match (F3)"
};

// Reference and name header rows leave "OL Start" empty; match and no-match rows fill
// both "OL Start" and "OL Length".
bool IsReferenceRow(const Grid& matchGrid, int row);
bool IsMatchRow(const Grid& matchGrid, int row);

void pMFindRefClick(Grid& matchGrid, MatchSearch& search, Dialogs& dialogs);
void pMFindCmpClick(Grid& matchGrid, MatchSearch& search, Dialogs& dialogs);
void pmFindNextClick(Grid& matchGrid, MatchSearch& search, Dialogs& dialogs);

} // namespace velt
