#pragma once

// TDetailForm: the single chromosome browser. One chromosome across the window, one lane per
// checked name, the description of the segment under the mouse in lblStatus, and keys that
// step through the chromosomes. The bar zooms (wheel, Ctrl+Plus, Ctrl+Minus, Ctrl+0) and pans
// (dragging) under a ruler of positions.

#include <vector>

#include <QWidget>

#include "browsers/BrowserLogic.h"
#include "browsers/PictureLayout.h"
#include "browsers/Zoom.h"

class QLabel;
class QMenu;
class QPushButton;

namespace velt {

struct SharedState;
class Host;
class ChromosomeBar;
class NamesPanel;
class Ruler;
class ScaledArea;
class TBrowserForm;

class TDetailForm : public QWidget {
    Q_OBJECT
public:
    // Registers itself with browser, which opens it.
    TDetailForm(QWidget* parent, SharedState& state, Host& host, TBrowserForm* browser);

    // DetailChromosome := chromosome and show; closeFirst redraws a visible window, otherwise
    // a visible window is only brought to the front.
    void showChromosome(int chromosome, bool closeFirst);
    int DetailChromosome = 0;

    void FormShow();
    void bClearClick();
    void bRepopulateClick();
    void bFindClick();
    bool FormKeyDown(QKeyEvent* event);
    void SegmentHover(int index);
    void SavePictureClick();
    void PrintClick();
    // Zooms by factor around the pointer when it is over the bar, else around the middle.
    void zoomBy(double factor);
    void zoomReset();
    const ZoomView& view() const { return m_view; }
    PictureContent picture() const;

    QLabel *lblStatus, *lblRecCount;
    QPushButton *bFind, *bClear, *bRepopulate;
    ScaledArea* loScaled;
    ChromosomeBar* ChrRect;
    Ruler* rRuler;
    NamesPanel* names;
    QMenu* puMPicture;

    const std::vector<QString>& checkedNames() const { return m_checked; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void goTo(int chromosome);

    SharedState& m_state;
    Host& m_host;
    TBrowserForm* m_browser;
    RowCache m_ownRows; // used without a browser
    RowCache& rows();
    std::vector<QString> m_checked;
    ZoomView m_view;
};

} // namespace velt
