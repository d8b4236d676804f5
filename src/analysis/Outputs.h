#pragma once

// What "Do It!" produces on a processed table: matches in the chosen output mode.

#include "state/SharedState.h"

namespace velt {

class Host;

void outputByChromosome(SharedState& state, Host& host);
void outputByName(SharedState& state, Host& host);
// Selects every row when at most one is selected, and asks for the browser.
void outputToBrowser(SharedState& state);
// The match list for the selected row.
void outputSingleSegment(SharedState& state);

// Empties the match list; the windows showing outputs close.
void ClearMatchList(SharedState& state);

// The match list's settings: five columns, header texts and widths.
void WriteMatchHeader(Grid& matchGrid);
void SetMatchColumnWidths(Grid& matchGrid);
void configureMatchGrid(Grid& matchGrid, const QLocale& locale);

} // namespace velt
