#pragma once

// What the import targets do once a file has loaded: process it, then run every output,
// so that a table the import let through is fuzzed all the way to the match lists.

#include "analysis/Outputs.h"
#include "analysis/Pipeline.h"
#include "state/HeadlessHost.h"
#include "state/SharedState.h"

namespace fuzzing {

inline void processAndRunOutputs(velt::SharedState& state, velt::HeadlessHost& host, bool deleteRows)
{
    state.MainForm.Settings.DeleteRows = deleteRows;
    velt::ProcessFile(state, host);
    state.tmsGrid.SetSelection(velt::CellRange{0, 1, 6, 1});
    velt::outputSingleSegment(state);
    velt::outputByChromosome(state, host);
    velt::outputByName(state, host);
}

} // namespace fuzzing
