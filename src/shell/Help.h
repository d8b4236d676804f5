#pragma once

// Help > "&Contents..." (and F1): opens the user manual with the desktop's viewer.

#include <QString>

namespace velt {

class Host;

// The manual's place in an installed tree, relative to the executable's folder
// ("../share/velt" under the usual prefixes); empty when the build did not say.
QString installedManualFolder();

// Looks beside `executablePath` for its name with ".chm", then with ".pdf", then for the
// ".pdf" in the installed manual folder, and hands the first that exists to the desktop.
// With none there the user reads "See companion file <name>.pdf"; when no program on the
// desktop takes the file, the user is told so instead of nothing happening.
void MMHelpContentsClick(const QString& executablePath, Host& host);

} // namespace velt
