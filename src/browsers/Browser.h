#pragma once

// TBrowserForm: the chromosome browser. The 23 chromosome bars with one lane per checked
// name, a count per chromosome, and the names list that decides what is drawn. It follows
// the state's requests ("Output to Browser") and closes when the outputs no longer fit.

#include <array>
#include <vector>

#include <QWidget>

#include "browsers/BrowserLogic.h"
#include "browsers/PictureLayout.h"

class QLabel;
class QMenu;
class QPushButton;

namespace velt {

struct SharedState;
class Host;
class ChromosomeBar;
class NamesPanel;
class ScaledArea;
class TDetailForm;

class TBrowserForm : public QWidget {
    Q_OBJECT
public:
    TBrowserForm(QWidget* parent, SharedState& state, Host& host);

    // The single view this window opens (created after this window).
    void setDetailForm(TDetailForm* detail) { m_detail = detail; }
    // What both windows read of the table's rows, kept while the table stays as it is.
    RowCache& rowCache() { return m_rows; }

    void FormShow();
    void bClearClick();
    void bRepopulateClick();
    void bFindClick();
    void rChr01DblClick(int chromosome);
    void UpdateCounts(const std::array<int, ChromosomeBarCount + 1>& counts);
    bool FormKeyDown(QKeyEvent* event);
    // The context menu's commands (also Ctrl+S and Ctrl+P).
    void SavePictureClick();
    void PrintClick();
    // What the window shows, as a picture: its bars, counts and the checked names.
    PictureContent picture() const;

    ScaledArea* loScaled;
    QMenu* puMPicture;
    std::array<ChromosomeBar*, ChromosomeBarCount + 1> rChr{}; // 1..23
    std::array<QLabel*, ChromosomeBarCount + 1> lblNumber{};
    std::array<QLabel*, ChromosomeBarCount + 1> lblCount{};
    QLabel* lblRecCount;
    QPushButton *bFind, *bClear, *bRepopulate;
    NamesPanel* names;

    // CheckedNames of the last Repopulate and the counts shown.
    const std::vector<QString>& checkedNames() const { return m_checked; }
    const std::array<int, ChromosomeBarCount + 1>& chromosomeCounts() const { return m_counts; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormClose();

    SharedState& m_state;
    Host& m_host;
    TDetailForm* m_detail = nullptr;
    RowCache m_rows;
    std::vector<QString> m_checked;
    std::array<int, ChromosomeBarCount + 1> m_counts{};
};

} // namespace velt
