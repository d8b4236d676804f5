#pragma once

// The logic behind the main window's own controls: "Do It!", the threshold box and the
// Settings menu's items.

#include "state/SharedState.h"

namespace velt {

class Host;

void bDoItClick(SharedState& state, Host& host);
void edTMSThresholdChange(SharedState& state, Host& host);
void edTMSThresholdExit(SharedState& state, Host& host);
void MMSettingsDeleteRowsClick(SharedState& state, Host& host);
// One of the four output-mode items was clicked; checked is its check state afterwards.
void outputModeClick(SharedState& state, Host& host, OutputMode mode, bool checked);

} // namespace velt
