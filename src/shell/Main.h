#pragma once

// TMainForm: the main window. It owns the shared state, shows the segment table and the
// header strip, routes menu items, buttons and keys to the logic, answers the logic's
// requests (dialogs, status, progress) as its Host, and follows the state's announcements.

#include <memory>

#include <QMainWindow>

#include "state/Host.h"
#include "state/SharedState.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;

namespace velt {

class GridView;
class TMatchForm;
class TAboutBox;
class TBrowserForm;
class TDetailForm;
class TColorForm;

class TMainForm : public QMainWindow, public Host {
    Q_OBJECT
public:
    explicit TMainForm(bool thresholdOverride, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The secondary windows, created after this one in the program's order.
    void attachWindows(TMatchForm* match, TAboutBox* about, TBrowserForm* browser, TDetailForm* detail,
                       TColorForm* colors);

    SharedState& state() { return m_state; }
    // Tests replace the real dialogs with scripted ones; null restores the real ones.
    void setDialogs(Dialogs* dialogs);
    bool busy() const { return m_busy; }

    // Host
    Dialogs& dialogs() override;
    void statusChanged() override;
    void processEvents() override;
    void progressStart() override;
    void progressSet(int percent) override;
    void progressEnd() override;
    void offerCancel() override;
    bool cancelRequested() override { return m_cancelRequested; }
    bool openWithDesktop(const QString& path) override;

    // Shows the state's values in the controls.
    void refreshFromState();
    void focusTable();

    // Controls, by their names.
    QAction *MMFileOpen, *MMFileICW, *MMFileSave, *MMFileExport, *MMFileExit;
    QAction *MMEditColors, *MMEditFind, *MMEditDelete;
    QAction *MMSettingsDeleteRows, *MMSettingsOutputSingle, *MMSettingsOutputByChromo,
        *MMSettingsOutputByName, *MMSettingsOutputToBrowser, *MMSettingsParseICW, *MMSettingsBorders;
    QAction *MMHelpContents, *MMHelpAbout;
    QLabel* lblStatus;
    QProgressBar* ProgBar;
    QSlider* tbLuminance;
    QLineEdit* edTMSThreshold;
    QPushButton* bFind;
    QPushButton* bDoIt;
    QToolButton* bCancel; // beside the progress bar while a pass that may stop runs
    GridView* tmsGrid;

    // Handlers.
    void FormCreate();
    void MMFileOpenClick();
    void MMFileICWClick();
    void MMFileSaveClick();
    void MMFileExportClick();
    void addImportNotesItem(QMenu* file); // File > "Show import notes"
    void MMFileExitClick();
    void MMEditColorsClick();
    void bDoItClick();
    void tbLuminanceChange();
    void edTMSThresholdChange();
    void edTMSThresholdExit();
    // The box's edit was confirmed (Enter, or the box was left): the change when the text
    // differs from the last confirmed one, then the leave.
    void edTMSThresholdConfirm();
    void bFindClick();
    void findNext();
    void MMEditDeleteClick();
    void cancelPass();
    void MMSettingsDeleteRowsClick();
    void MMSettingsOutputClick(QAction* item);
    void tmsGridDblClick(int row);
    bool tmsGridKeyDown(QKeyEvent* event);
    void MMHelpContentsClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildHeaderStrip(QWidget* strip);
    void wireHelp();
    // Runs a command; an error ends it with its message and the window stays usable.
    template <typename F> void command(F&& f);
    void syncSettingsFromMenus();
    void wireTableCommands();
    void showStatus(const QString& text);
    void blockInput(bool on);

    SharedState m_state;
    std::unique_ptr<Dialogs> m_realDialogs;
    Dialogs* m_dialogs = nullptr;
    bool m_busy = false;
    bool m_syncing = false;
    bool m_confirming = false;
    bool m_cancelRequested = false;
    int m_passDepth = 0;
    QObject* m_inputBlocker = nullptr; // drops user input while a pass runs
    TMatchForm* m_match = nullptr;
    TAboutBox* m_about = nullptr;
    TBrowserForm* m_browser = nullptr;
    TDetailForm* m_detail = nullptr;
    TColorForm* m_colors = nullptr;
};

} // namespace velt
