#pragma once

// The Host of every run without a display (velt-batch, tests, benchmarks, fuzz targets):
// dialogs answered from a script, and a record of the progress and repaint requests.
// Subclasses add what their run shows (a progress line on a terminal, status timings).

#include <QStringList>

#include "platform/ScriptedDialogs.h"
#include "state/Host.h"

namespace velt {

class HeadlessHost : public Host {
public:
    Dialogs& dialogs() override { return scripted; }
    void processEvents() override { ++eventPumps; }
    void progressStart() override
    {
        progressActive = true;
        ++progressStarts;
    }
    void progressSet(int percent) override { lastPercent = percent; }
    bool cancelRequested() override { return cancel; }
    void progressEnd() override { progressActive = false; }
    bool openWithDesktop(const QString& path) override
    {
        opened << path;
        return openSucceeds;
    }

    ScriptedDialogs scripted;
    int eventPumps = 0;
    int progressStarts = 0;
    int lastPercent = -1;
    bool progressActive = false;
    bool cancel = false;       // what a stoppable pass reads as the user's stop
    QStringList opened; // files handed to the desktop
    bool openSucceeds = true;
};

} // namespace velt
