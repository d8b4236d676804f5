#pragma once

// TDetailForm: the single chromosome browser. One chromosome across the window, one lane per
// checked name, the description of the segment under the mouse in lblStatus, and keys that
// step through the chromosomes.

#include <vector>

#include <QWidget>

#include "browsers/BrowserLogic.h"

class QLabel;
class QPushButton;

namespace velt {

struct SharedState;
class Host;
class ChromosomeBar;
class NamesPanel;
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

    QLabel *lblStatus, *lblRecCount;
    QPushButton *bFind, *bClear, *bRepopulate;
    ScaledArea* loScaled;
    ChromosomeBar* ChrRect;
    NamesPanel* names;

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
};

} // namespace velt
