#pragma once

// NamesPanel: the names list `tmsNames` that both browser windows carry, a GridView over its
// own Grid with check boxes and the header check box, and the shared keys, find, find next
// and multi-record selection. The window gives it its Clear and Repopulate.

#include <functional>
#include <vector>

#include <QObject>

#include "browsers/BrowserLogic.h"
#include "platform/Grid.h"

class QKeyEvent;
class QWidget;

namespace velt {

struct SharedState;
class Host;
class GridView;

class NamesPanel : public QObject {
    Q_OBJECT
public:
    NamesPanel(const NamesListKind& kind, SharedState& state, Host& host, QWidget* parentWidget);

    Grid grid;
    GridView* tmsNames;

    // The window's own actions, run by the shared keys.
    std::function<void()> clear;
    std::function<void()> repopulate;
    // The window's key handler; the list passes it every key it does not use itself.
    std::function<bool(QKeyEvent*)> formKeyDown;

    void fill(const std::vector<QString>& shownNames);
    // The first step of Repopulate: true when MultiSelect checked the selected names (the
    // drawing stays); false when the window is to clear.
    bool selectionStep();
    std::vector<QString> checkedNames() const;
    int listedCount() const { return grid.RowCount() - 1; }

    void bFindClick();
    void findNext();
    void multiSelectToggle();
    void firstRow();
    void lastRow();
    // Runs a shared key; false for NamesKey::None.
    bool runKey(NamesKey key);
    void focus();

private:
    void refreshHeader();
    void select(int row);

    NamesListKind m_kind;
    SharedState& m_state;
    Host& m_host;
    NameFinder m_finder;
};

} // namespace velt
