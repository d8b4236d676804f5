#pragma once

// TMatchForm: the match window. It shows the match list that the output modes fill and
// lets the user search it; it changes no data. It shows itself when the state announces a
// new list and closes when the outputs are cleared.

#include <functional>

#include <QWidget>

#include "analysis/MatchSearch.h"
#include "state/SharedState.h"

class QAction;
class QPrinter;
class QLabel;
class QMenu;
class QPushButton;

namespace velt {

class GridView;
class Host;

class TMatchForm : public QWidget {
    Q_OBJECT
public:
    // Placed beside parent; follows the state's match list and takes its dialogs from host.
    TMatchForm(QWidget* parent, SharedState& state, Host& host);

    // Caption, lblMatches and "Find &Reference" from the shared state.
    void refreshFromState();
    void focusGrid();
    MatchSearch& search() { return m_search; }

    QLabel* lblMatches;
    QPushButton *sbFind, *sbCopy, *sbPrint;
    GridView* MatchGrid;
    QMenu* puMenu;
    QAction *pMFindRef, *pMFindCmp, *pmFindNext, *pMSaveList;
    // Asks for the printer to print on; Qt's print dialog unless a test replaces it.
    std::function<bool(QPrinter&)> askPrinter;

    void FormCreate();
    void FormShow();
    void pMFindRefClick();
    void pMFindCmpClick();
    void pmFindNextClick();
    void sbFindClick();
    void sbCopyClick();
    void sbPrintClick();
    void pMSaveListClick();
    bool MatchGridKeyDown(QKeyEvent* event);
    QPoint popupPoint() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void syncSearchState();

    QWidget* m_parent;
    SharedState& m_state;
    Host& m_host;
    MatchSearch m_search;
};

// Prints a match list: the header row on every page, reference rows bold in their fills.
// Returns the number of pages.
int printMatchList(const Grid& list, QPrinter& printer);

} // namespace velt
