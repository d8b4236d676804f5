/*
 * Finds the user manual and opens it. The candidate paths are built from the executable's path and
 * checked in order, and the first file that exists is handed to the desktop through Host.
 */
#include "shell/Help.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Dialogs.h"
#include "state/Host.h"

namespace velt {

QString installedManualFolder()
{
#ifdef VELT_MANUAL_RELATIVE_DIR
    // The folder is a string fixed when the program is built; without the macro the installed
    // location is never searched.
    return QStringLiteral(VELT_MANUAL_RELATIVE_DIR);
#else
    return {};
#endif
}

void MMHelpContentsClick(const QString& executablePath, Host& host)
{
    const QFileInfo exe(executablePath);
    // completeBaseName keeps everything except the last suffix, so "/opt/x/velt.exe" gives the
    // stem "/opt/x/velt" and the manual name "velt.pdf".
    const QString stem = exe.path() + QLatin1Char('/') + exe.completeBaseName();
    const QString chm = stem + QStringLiteral(".chm");
    const QString pdf = stem + QStringLiteral(".pdf");
    const QString pdfName = QFileInfo(pdf).fileName();

    QStringList candidates{chm, pdf};
    if (const QString rel = installedManualFolder(); !rel.isEmpty())
        candidates << QDir::cleanPath(exe.path() + QLatin1Char('/') + rel + QLatin1Char('/') + pdfName);

    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        if (!host.openWithDesktop(path))
            host.dialogs().message(QStringLiteral("No program on this desktop opens ") + path);
        // The search stops at the first file that exists even when opening it fails; later
        // candidates are not tried.
        return;
    }
    host.dialogs().message(QStringLiteral("See companion file ") + pdfName);
}

} // namespace velt
