#pragma once

// The shared state's announcements. Logic changes the state and emits what changed; each
// window connects to what it shows and refreshes itself, so logic never names a window and a
// new window plugs in by connecting here (and, for a table, by observing its Grid).

#include <QObject>

namespace velt {

class Document : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A file chosen in the open dialog was read (or refused): drawings of the old rows close.
    void dataLoaded();
    // The preparation pipeline finished: the table is Processed.
    void processed();
    // ColorList or the table's fills changed.
    void colorsChanged();
    // A colour file chosen in the Open command was applied: the colour window shows its name.
    void colorFileApplied(const QString& fileName);
    // The match list holds a new output (caption and label are in the state): show it.
    void matchListFilled();
    // The outputs no longer fit the table (threshold, output mode or file changed): the match
    // list was emptied and the windows that show outputs close.
    void outputsCleared();
    // "Output to Browser": the selected rows are to be drawn.
    void browserRequested();
    // Settings, caption, status, threshold text or luminance changed.
    void settingsChanged();
};

} // namespace velt
