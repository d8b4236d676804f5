#pragma once

// What logic asks of its surroundings: dialogs, the status line, a long pass's progress, and
// a chance for the windows to repaint. Everything else the windows learn from the shared
// state's notifications (state/Document.h). The main window implements it; velt-batch, the
// tests, benchmarks and fuzz targets share one display-free implementation (HeadlessHost).

#include <QString>

namespace velt {

class Dialogs;

class Host {
public:
    virtual ~Host() = default;

    virtual Dialogs& dialogs() = 0;

    // lblStatus got a new text (already stored in the shared state).
    virtual void statusChanged() {}
    // Let the windows repaint; user input is not taken meanwhile.
    virtual void processEvents() {}
    // A long pass: disable "Do It!", show the progress bar at 0 / set it / hide it again.
    // Use LongPass (state/LongPass.h) rather than calling these by hand.
    virtual void progressStart() {}
    virtual void progressSet(int /*percent*/) {}
    virtual void progressEnd() {}
    // The pass that just started may stop early: the windows offer a way to ask (Esc, a
    // cancel button) until progressEnd. The request is read at the pass's progress points.
    virtual void offerCancel() {}
    virtual bool cancelRequested() { return false; }
    // Opens a file with the desktop's default application; false when nothing could.
    virtual bool openWithDesktop(const QString& /*path*/) { return false; }
};

} // namespace velt
