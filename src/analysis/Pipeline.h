#pragma once

// The preparation pipeline: from a loaded segment table to a processed one (name list and
// totals, threshold removal, ordering, per-chromosome tables, overlap marks, colours,
// display formatting, the counts in the status label).

namespace velt {

struct SharedState;
class Host;
class LongPass;

void ProcessFile(SharedState& state, Host& host);

// The name list of the table's rows, reporting its progress to pass when given one.
void BuildNameList(SharedState& state, LongPass* pass = nullptr);
void UpdateChromosomeLengths(SharedState& state);
void IndexChromosomeRows(SharedState& state);
void MarkOverlaps(SharedState& state, Host& host);
void DeleteNonMatching(SharedState& state);

} // namespace velt
