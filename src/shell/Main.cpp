/*
 * Builds the main window and routes its menus, buttons, keys, slider and threshold box to the
 * command functions, while acting as their Host for dialogs, status, progress and the desktop.
 * Every handler runs through command(). It refuses to start while a long pass runs, turns a
 * failure into a message, closes any progress the command left open, and reloads the controls from
 * SharedState through refreshFromState. Long passes call progressStart and progressEnd in pairs.
 * Pairs may nest, and only the outermost pair acts. Between them an application-wide event filter
 * drops user input, except Esc and the Cancel button, which only set m_cancelRequested. m_syncing
 * keeps the signals raised by refreshFromState from running commands.
 */
#include "shell/Main.h"

#include <functional>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "analysis/Matches.h"
#include "browsers/Browser.h"
#include "browsers/Detail.h"
#include "colours/ColorWindow.h"
#include "colours/Colors.h"
#include "colours/Painting.h"
#include "datafiles/Export.h"
#include "datafiles/Import.h"
#include "icw/ICW.h"
#include "platform/Error.h"
#include "platform/GridView.h"
#include "platform/QtDialogs.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/Help.h"

namespace velt {

namespace {
// The client area is fixed; the menu bar's height is added to it at the end of the constructor.
constexpr int kClientWidth = 611;
constexpr int kClientHeight = 523;
constexpr int kStripHeight = 41;

// The status line: asks for the width of its whole text and, when the strip has less,
// shows it elided in the middle (the tooltip and the accessible name carry all of it).
class StatusLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Painted by hand because QLabel clips long text instead of eliding it. For example, a long
    // path shows its start and end with an ellipsis between them.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

// While a long pass runs, user input to the program's widgets is dropped, not held back:
// input held back would run, after the pass, commands the user has given up on. Only the
// pass's cancel gets through: Esc anywhere, and clicks on the cancel button.
class InputBlocker : public QObject {
public:
    InputBlocker(QWidget* cancelButton, std::function<void()> cancel, QObject* parent)
        : QObject(parent), m_cancelButton(cancelButton), m_cancel(std::move(cancel))
    {
    }

    // The filter is installed on the application, so it sees every event sent to any object. Only
    // input aimed at widgets is dropped; events for other objects pass.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            // Shortcuts are dropped for every receiver, so menu keys such as Ctrl+O and F1 do
            // nothing during a pass.
            return true;
        case QEvent::KeyPress:
            // Esc requests the cancel and is still dropped, so no widget also acts on it.
            if (receiver->isWidgetType() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_cancel();
            return receiver->isWidgetType();
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return receiver->isWidgetType();
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Mouse events reach the window first and the widget under the mouse after:
            // the widget decides.
            return receiver->isWidgetType() && receiver != m_cancelButton;
        default:
            // Paint, resize, timer and all other events pass, so the window keeps drawing during a
            // pass.
            return false;
        }
    }

private:
    QWidget* m_cancelButton;
    std::function<void()> m_cancel;
};

} // namespace

TMainForm::TMainForm(bool thresholdOverride, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MainForm"));
    m_state.ThresholdOverride = thresholdOverride;
    // The real dialogs are owned here. setDialogs may point m_dialogs at another Dialogs, and
    // passing null points it back here.
    m_realDialogs = std::make_unique<QtDialogs>(this);
    m_dialogs = m_realDialogs.get();

    buildMenus();
    wireHelp();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget(central);
    strip->setFixedHeight(kStripHeight);
    buildHeaderStrip(strip);
    column->addWidget(strip);
    // The view reads m_state.tmsGrid through a pointer, which is why the destructor deletes it
    // first.
    tmsGrid = new GridView(&m_state.tmsGrid, central);
    tmsGrid->setObjectName(QStringLiteral("tmsGrid"));
    tmsGrid->setAccessibleName(QStringLiteral("Segment table"));
    tmsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tmsGrid->onDoubleClick = [this](int row) { tmsGridDblClick(row); };
    // The key handler returns whether it consumed the key.
    tmsGrid->onKeyPress = [this](QKeyEvent* e) { return tmsGridKeyDown(e); };
    column->addWidget(tmsGrid, 1);
    setCentralWidget(central);

    // Every document signal ends in refreshFromState, so logic that changes the state only has to
    // emit a signal.
    for (auto signal : {&Document::dataLoaded, &Document::processed, &Document::colorsChanged,
                        &Document::matchListFilled, &Document::outputsCleared, &Document::settingsChanged})
        connect(&m_state.doc, signal, this, &TMainForm::refreshFromState);

    // The colour logic runs these commands and takes the colour files chosen in "&Open...".
    setColorCommands(&velt::MMFileOpenClick, &velt::bDoItClick);
    setColorFileOpener(&velt::openColorFile);

    // Comes after the controls exist, because it sets up the state and ends in refreshFromState,
    // which writes into them.
    FormCreate();
    wireTableCommands();
    tmsGrid->applyGeometry();
    // Sized last, once the menus exist, so the menu bar's own height is known.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

TMainForm::~TMainForm()
{
    // The views, here and in the other windows (this window's children), hold pointers into
    // the state: they go before it, not after it as QWidget would delete them.
    delete tmsGrid;
    tmsGrid = nullptr;
    // Deletes a snapshot list of the remaining direct children, including the other windows
    // parented here, while m_state is still alive.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Any of these may be null; the ones used in this window are checked before each use.
void TMainForm::attachWindows(TMatchForm* match, TAboutBox* about, TBrowserForm* browser, TDetailForm* detail,
                              TColorForm* colors)
{
    m_match = match;
    m_about = about;
    m_browser = browser;
    m_detail = detail;
    m_colors = colors;
}

void TMainForm::buildMenus()
{
    auto item = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    MMFileOpen = item(file, "MMFileOpen", QStringLiteral("&Open..."));
    MMFileICW = item(file, "MMFileICW", QStringLiteral("Apply ICW..."));
    // Starts disabled; refreshFromState later enables it from MMFileICWEnabled.
    MMFileICW->setEnabled(false);
    MMFileSave = item(file, "MMFileSave", QStringLiteral("&Save As..."));
    MMFileExport = item(file, "MMFileExport", QStringLiteral("&Export..."));
    addImportNotesItem(file);
    file->addSeparator();
    MMFileExit = item(file, "MMFileExit", QStringLiteral("e&Xit"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    MMEditColors = item(edit, "MMEditColors", QStringLiteral("Assign &Colors..."));
    MMEditFind = item(edit, "MMEditFind", QStringLiteral("&Find Name..."));
    MMEditDelete = item(edit, "MMEditDelete", QStringLiteral("&Delete Row(s)"));

    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    MMSettingsDeleteRows = item(settings, "MMSettingsDeleteRows", QStringLiteral("&Delete non-matching"));
    MMSettingsDeleteRows->setCheckable(true);
    MMSettingsDeleteRows->setChecked(true);
    settings->addSeparator();
    // The group is exclusive, so checking one output item unchecks the other three.
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    MMSettingsOutputSingle =
        item(settings, "MMSettingsOutputSingle", QStringLiteral("Output &Single Segment"));
    MMSettingsOutputByChromo =
        item(settings, "MMSettingsOutputByChromo", QStringLiteral("Output all by &Chromosome"));
    MMSettingsOutputByName = item(settings, "MMSettingsOutputByName", QStringLiteral("Output all by &Name"));
    MMSettingsOutputToBrowser =
        item(settings, "MMSettingsOutputToBrowser", QStringLiteral("Output to &Browser"));
    for (QAction* a : {MMSettingsOutputSingle, MMSettingsOutputByChromo, MMSettingsOutputByName,
                       MMSettingsOutputToBrowser}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    MMSettingsOutputSingle->setChecked(true);
    settings->addSeparator();
    MMSettingsParseICW = item(settings, "MMSettingsParseICW", QStringLiteral("&Parse ICW Names"));
    MMSettingsParseICW->setCheckable(true);
    MMSettingsBorders = item(settings, "MMSettingsBorders", QStringLiteral("Show &Rectangle Borders"));
    MMSettingsBorders->setCheckable(true);
    MMSettingsBorders->setChecked(true);
    // Hidden, yet still checked from and written back to the state like the visible items.
    MMSettingsBorders->setVisible(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    MMHelpContents = item(help, "MMHelpContents", QStringLiteral("&Contents..."));
    MMHelpAbout = item(help, "MMHelpAbout", QStringLiteral("&About"));

    connect(MMFileOpen, &QAction::triggered, this, &TMainForm::MMFileOpenClick);
    connect(MMFileICW, &QAction::triggered, this, &TMainForm::MMFileICWClick);
    connect(MMFileSave, &QAction::triggered, this, &TMainForm::MMFileSaveClick);
    connect(MMFileExport, &QAction::triggered, this, &TMainForm::MMFileExportClick);
    connect(MMFileExit, &QAction::triggered, this, &TMainForm::MMFileExitClick);
    connect(MMEditColors, &QAction::triggered, this, &TMainForm::MMEditColorsClick);
    connect(MMSettingsDeleteRows, &QAction::triggered, this, &TMainForm::MMSettingsDeleteRowsClick);
    for (QAction* a : {MMSettingsOutputSingle, MMSettingsOutputByChromo, MMSettingsOutputByName,
                       MMSettingsOutputToBrowser})
        connect(a, &QAction::triggered, this, [this, a] { MMSettingsOutputClick(a); });
    // These two write straight to the state outside command(), so neither the busy check nor a
    // refresh applies to them.
    connect(MMSettingsParseICW, &QAction::toggled, this,
            [this](bool on) { m_state.MainForm.Settings.ParseICW = on; });
    connect(MMSettingsBorders, &QAction::toggled, this,
            [this](bool on) { m_state.MainForm.Settings.Borders = on; });
    connect(MMHelpAbout, &QAction::triggered, this, [this] {
        if (m_about)
            m_about->show();
    });
}

void TMainForm::wireHelp()
{
    // Window-wide, so F1 works whichever control has the focus; not consumed by the table.
    MMHelpContents->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Help)});
    MMHelpContents->setShortcutContext(Qt::WindowShortcut);
    connect(MMHelpContents, &QAction::triggered, this, &TMainForm::MMHelpContentsClick);
}

void TMainForm::MMHelpContentsClick()
{
    // applicationFilePath gives the running executable, beside which the manual is looked for.
    command([this] { velt::MMHelpContentsClick(QCoreApplication::applicationFilePath(), *this); });
}

void TMainForm::buildHeaderStrip(QWidget* strip)
{
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    lblStatus = new StatusLabel(QStringLiteral("Status: "), strip);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAccessibleDescription(QStringLiteral("Status"));
    lblStatus->setMinimumWidth(150);
    lblStatus->setTextFormat(Qt::PlainText);
    ProgBar = new QProgressBar(strip);
    ProgBar->setObjectName(QStringLiteral("ProgBar"));
    ProgBar->setRange(0, 100);
    ProgBar->setAccessibleName(QStringLiteral("Progress"));
    // Drawn at one third opacity so it stays faint behind the strip.
    auto* fade = new QGraphicsOpacityEffect(ProgBar);
    fade->setOpacity(0.33);
    ProgBar->setGraphicsEffect(fade);
    // Keeps its width when hidden, so the controls to its right stay where they are.
    // The bar takes what the status text leaves free.
    QSizePolicy keep = ProgBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    keep.setHorizontalPolicy(QSizePolicy::Ignored);
    ProgBar->setSizePolicy(keep);
    bCancel = new QToolButton(strip);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setText(QStringLiteral("Cancel"));
    bCancel->setToolTip(QStringLiteral("Stop this output (Esc)"));
    bCancel->setAccessibleName(QStringLiteral("Cancel"));
    // Takes no focus when clicked, so focus stays wherever the user left it.
    bCancel->setFocusPolicy(Qt::NoFocus);
    bCancel->hide();
    tbLuminance = new QSlider(Qt::Horizontal, strip);
    tbLuminance->setObjectName(QStringLiteral("tbLuminance"));
    tbLuminance->setAccessibleName(QStringLiteral("Luminance"));
    // These are only the starting values; refreshFromState sets the value from the state's
    // tbLuminance.
    tbLuminance->setRange(10, 75);
    tbLuminance->setValue(30);
    tbLuminance->setFixedWidth(100);
    edTMSThreshold = new QLineEdit(QStringLiteral("5.0"), strip);
    edTMSThreshold->setObjectName(QStringLiteral("edTMSThreshold"));
    edTMSThreshold->setAccessibleName(QStringLiteral("Threshold cM"));
    edTMSThreshold->setAlignment(Qt::AlignCenter);
    edTMSThreshold->setFixedWidth(50);
    bFind = new QPushButton(QStringLiteral("Find"), strip);
    bFind->setObjectName(QStringLiteral("bFind"));
    bDoIt = new QPushButton(QStringLiteral("Do It!"), strip);
    bDoIt->setObjectName(QStringLiteral("bDoIt"));
    row->addWidget(lblStatus);
    row->addWidget(ProgBar, 1);
    row->addWidget(bCancel);
    row->addWidget(tbLuminance);
    row->addWidget(edTMSThreshold);
    row->addWidget(bFind);
    row->addWidget(bDoIt);

    connect(bDoIt, &QPushButton::clicked, this, &TMainForm::bDoItClick);
    connect(tbLuminance, &QSlider::valueChanged, this, &TMainForm::tbLuminanceChange);
    // The change counts once the edit is confirmed, never per keystroke: "10" typed after
    // processing must not reload at the "1".
    connect(edTMSThreshold, &QLineEdit::editingFinished, this, &TMainForm::edTMSThresholdConfirm);
}

void TMainForm::FormCreate()
{
    setWindowTitle(m_state.MainForm.Caption);
    // The system locale fixed here is the one every later command uses to read and write numbers.
    initialiseState(m_state, QLocale::system());
    ProgBar->setValue(0);
    ProgBar->hide();
    refreshFromState();
    bDoIt->setFocus();
}

template <typename F> void TMainForm::command(F&& f)
{
    if (m_busy)
        return; // a long pass is running; nothing may touch the table meanwhile
    // An empty failure text means the command ran without error, and no message is shown.
    const QString failure = failureOf(f);
    while (m_busy)
        progressEnd(); // a pass that threw left its progress open; the window must stay usable
    // The refresh runs even after a failure, so the controls show whatever state the command left
    // behind.
    refreshFromState();
    if (!failure.isEmpty())
        dialogs().message(failure);
}

void TMainForm::setDialogs(Dialogs* dialogs)
{
    // Null restores the real dialogs created in the constructor.
    m_dialogs = dialogs ? dialogs : m_realDialogs.get();
}

Dialogs& TMainForm::dialogs()
{
    return *m_dialogs;
}

void TMainForm::statusChanged()
{
    showStatus(m_state.MainForm.lblStatus);
}

void TMainForm::showStatus(const QString& text)
{
    lblStatus->setText(text);
    lblStatus->setToolTip(text);
    lblStatus->setAccessibleName(text);
}

void TMainForm::processEvents()
{
    // Logic pauses in the middle of a command: no other command may start meanwhile.
    const bool blocking = m_inputBlocker != nullptr;
    // When a pass is already blocking input, its blocker is left as it is; otherwise a blocker is
    // installed just around this one call.
    if (!blocking)
        blockInput(true);
    QCoreApplication::processEvents();
    if (!blocking)
        blockInput(false);
}

void TMainForm::blockInput(bool on)
{
    // Turning it on twice, or off twice, does nothing the second time.
    if (on && !m_inputBlocker) {
        m_inputBlocker = new InputBlocker(
            bCancel, [this] { cancelPass(); }, this);
        // Installed on the application, so it covers the other windows as well as this one.
        qApp->installEventFilter(m_inputBlocker);
    } else if (!on && m_inputBlocker) {
        qApp->removeEventFilter(m_inputBlocker);
        delete m_inputBlocker;
        m_inputBlocker = nullptr;
    }
}

void TMainForm::progressStart()
{
    // A pass inside another one changes nothing: the outer one owns the bar and the input.
    if (m_passDepth++ > 0)
        return;
    m_busy = true;
    // Each outermost pass starts with no pending cancel.
    m_cancelRequested = false;
    blockInput(true);
    bDoIt->setEnabled(false);
    ProgBar->setValue(0);
    ProgBar->show();
}

// The Cancel button appears only for passes that call this; progressEnd hides it again.
void TMainForm::offerCancel()
{
    bCancel->show();
}

void TMainForm::cancelPass()
{
    // Outside a pass, a click on Cancel or Esc does nothing.
    if (m_busy)
        m_cancelRequested = true;
}

void TMainForm::progressSet(int percent)
{
    ProgBar->setValue(percent);
}

void TMainForm::progressEnd()
{
    // An end with no open pass is ignored, and inner ends only count down. With start, start, end,
    // end, only the second end restores input.
    if (m_passDepth == 0 || --m_passDepth > 0)
        return;
    // Input that arrived while the pass ran without pausing is still queued: drop it too.
    QCoreApplication::processEvents();
    blockInput(false);
    ProgBar->hide();
    bCancel->hide();
    bDoIt->setEnabled(true);
    m_busy = false;
    m_cancelRequested = false;
}

bool TMainForm::openWithDesktop(const QString& path)
{
    // Returns false when no desktop program accepts the file, which the Help command reports to
    // the user.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TMainForm::refreshFromState()
{
    // Marks the changes made here, so signals from the slider and the threshold box don't run
    // commands.
    m_syncing = true;
    setWindowTitle(m_state.MainForm.Caption);
    showStatus(m_state.MainForm.lblStatus);
    MMFileICW->setEnabled(m_state.MainForm.MMFileICWEnabled);
    const Settings& st = m_state.MainForm.Settings;
    MMSettingsDeleteRows->setChecked(st.DeleteRows);
    MMSettingsOutputSingle->setChecked(st.Output == OutputMode::Single);
    MMSettingsOutputByChromo->setChecked(st.Output == OutputMode::ByChromosome);
    MMSettingsOutputByName->setChecked(st.Output == OutputMode::ByName);
    MMSettingsOutputToBrowser->setChecked(st.Output == OutputMode::ToBrowser);
    MMSettingsOutputByChromo->setEnabled(st.OutputByChromoEnabled);
    MMSettingsOutputByName->setEnabled(st.OutputByNameEnabled);
    MMSettingsParseICW->setChecked(st.ParseICW);
    MMSettingsBorders->setChecked(st.Borders);
    // Compared first, so an unchanged text keeps its cursor position.
    if (edTMSThreshold->text() != m_state.MainForm.edTMSThreshold)
        edTMSThreshold->setText(m_state.MainForm.edTMSThreshold);
    if (tbLuminance->value() != m_state.MainForm.tbLuminance)
        tbLuminance->setValue(m_state.MainForm.tbLuminance);
    m_syncing = false;
}

void TMainForm::focusTable()
{
    tmsGrid->setFocus();
}

// ---------------------------------------------------------------- handlers

void TMainForm::MMFileOpenClick()
{
    // Focus goes back to the table after the command, whether it failed or not.
    command([this] { velt::MMFileOpenClick(m_state, *this); });
    focusTable();
}

void TMainForm::MMFileICWClick()
{
    // The menus' check states are copied into Settings before the command reads them.
    syncSettingsFromMenus();
    command([this] { velt::MMFileICWClick(m_state, *this); });
    focusTable();
}

void TMainForm::MMFileSaveClick()
{
    command([this] { velt::MMFileSaveClick(m_state, *this); });
    focusTable();
}

void TMainForm::addImportNotesItem(QMenu* file)
{
    QAction* notes = file->addAction(QStringLiteral("Show import notes"));
    notes->setObjectName(QStringLiteral("MMFileImportNotes"));
    connect(notes, &QAction::triggered, this,
            [this] { command([this] { dialogs().message(velt::importNotesText(velt::lastImportReport())); }); });
}

void TMainForm::MMFileExportClick()
{
    command([this] { velt::MMFileExportClick(m_state, *this); });
    focusTable();
}

void TMainForm::MMEditColorsClick()
{
    bool show = false;
    // show is set inside the command; when the command fails it stays false and focus returns to
    // the table.
    command([this, &show] { show = velt::MMEditColorsClick(m_state, *this); });
    if (show && m_colors) {
        m_colors->show(); // modeless
        m_colors->raise();
        m_colors->activateWindow();
    } else {
        focusTable();
    }
}

void TMainForm::MMFileExitClick()
{
    m_state.NameList.clear();
    m_state.ColorList.clear();
    close();
}

void TMainForm::bDoItClick()
{
    // Both are decided before the command runs, because the command can change DataProcessed. For
    // example, Do It! on loaded data processes it, and the focus then goes to the table.
    const bool lists = m_state.DataProcessed && m_state.MainForm.Settings.Output != OutputMode::ToBrowser;
    const bool drawing = m_state.DataProcessed && !lists;
    command([this] { velt::bDoItClick(m_state, *this); });
    // A match list takes the focus; a drawing keeps its own; otherwise the table has it.
    if (lists && m_match && m_match->isVisible())
        m_match->focusGrid();
    else if (!drawing)
        focusTable();
}

void TMainForm::tbLuminanceChange()
{
    // Ignores value changes that refreshFromState made itself.
    if (m_syncing)
        return;
    command([this] {
        // The value is copied into the state inside the command, so a move during a pass never
        // reaches the state.
        m_state.MainForm.tbLuminance = tbLuminance->value();
        velt::tbLuminanceChange(m_state, *this);
    });
    focusTable();
}

void TMainForm::edTMSThresholdChange()
{
    if (m_syncing)
        return;
    command([this] {
        m_state.MainForm.edTMSThreshold = edTMSThreshold->text();
        velt::edTMSThresholdChange(m_state, *this);
    });
}

void TMainForm::edTMSThresholdExit()
{
    command([this] {
        m_state.MainForm.edTMSThreshold = edTMSThreshold->text();
        velt::edTMSThresholdExit(m_state, *this);
    });
}

void TMainForm::edTMSThresholdConfirm()
{
    // The change may open dialogs, which take the focus and confirm the box once more.
    if (m_syncing || m_confirming)
        return;
    m_confirming = true;
    // The change runs only when the text differs from the state. The exit always runs, and it
    // normalises the text and the output items.
    if (edTMSThreshold->text() != m_state.MainForm.edTMSThreshold)
        edTMSThresholdChange();
    edTMSThresholdExit();
    m_confirming = false;
}

void TMainForm::syncSettingsFromMenus()
{
    Settings& st = m_state.MainForm.Settings;
    st.DeleteRows = MMSettingsDeleteRows->isChecked();
    // The checks are tested in this order; when none is checked the mode is Single.
    if (MMSettingsOutputByChromo->isChecked())
        st.Output = OutputMode::ByChromosome;
    else if (MMSettingsOutputByName->isChecked())
        st.Output = OutputMode::ByName;
    else if (MMSettingsOutputToBrowser->isChecked())
        st.Output = OutputMode::ToBrowser;
    else
        st.Output = OutputMode::Single;
}

void TMainForm::MMSettingsDeleteRowsClick()
{
    syncSettingsFromMenus();
    command([this] { velt::MMSettingsDeleteRowsClick(m_state, *this); });
    focusTable();
}

void TMainForm::MMSettingsOutputClick(QAction* item)
{
    syncSettingsFromMenus();
    OutputMode mode = OutputMode::Single;
    // The clicked action's identity picks the mode; an unknown action counts as Single.
    if (item == MMSettingsOutputByChromo)
        mode = OutputMode::ByChromosome;
    else if (item == MMSettingsOutputByName)
        mode = OutputMode::ByName;
    else if (item == MMSettingsOutputToBrowser)
        mode = OutputMode::ToBrowser;
    command([this, mode, item] { velt::outputModeClick(m_state, *this, mode, item->isChecked()); });
    // In Browser mode focus goes to Do It!, because the next step is to run the output.
    if (mode == OutputMode::ToBrowser)
        bDoIt->setFocus();
    else
        focusTable();
}

void TMainForm::tmsGridDblClick(int)
{
    // Double clicks start Do It! only in Single output mode; the clicked row number is not used.
    if (m_state.MainForm.Settings.Output == OutputMode::Single)
        bDoItClick();
}

// ---------------------------------------------------------------- commands on the table

void TMainForm::wireTableCommands()
{
    connect(bFind, &QPushButton::clicked, this, &TMainForm::bFindClick);
    connect(MMEditFind, &QAction::triggered, this, &TMainForm::bFindClick);
    connect(MMEditDelete, &QAction::triggered, this, &TMainForm::MMEditDeleteClick);
    // Clicking Cancel only sets the request flag for the running pass.
    connect(bCancel, &QToolButton::clicked, this, &TMainForm::cancelPass);
    // The desktop's usual keys where the table's own keys leave them free.
    MMFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MMFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MMEditFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    MMFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    tbLuminance->setToolTip(QStringLiteral("Colour lightness"));
    tbLuminance->setAccessibleName(QStringLiteral("Colour lightness"));
    edTMSThreshold->setToolTip(QStringLiteral("Threshold in cM"));
    edTMSThreshold->setAccessibleName(QStringLiteral("Threshold in cM"));
}

void TMainForm::bFindClick()
{
    command([this] { velt::bFindClick(m_state, *this); });
    focusTable();
}

void TMainForm::findNext()
{
    // No refocus here: the key handler that calls this puts focus back on the table itself.
    command([this] { velt::findNext(m_state, *this); });
}

void TMainForm::MMEditDeleteClick()
{
    command([this] { velt::MMEditDeleteClick(m_state, *this); });
    focusTable();
}

bool TMainForm::tmsGridKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return false; // half of a combination: the focus stays where the user types
    default:
        break;
    }
    // Modifier state travels with the key; tableKeyCommand treats Ctrl or Alt as held only when it
    // is held alone.
    const TableKeyCommand key = tableKeyCommand(event->key(), event->modifiers());
    switch (key.action) {
    case TableKey::None:
        break;
    case TableKey::DoIt:
        bDoItClick();
        break;
    case TableKey::FirstRow:
        selectFirstRow(m_state.tmsGrid);
        break;
    case TableKey::LastRow:
        selectLastRow(m_state.tmsGrid);
        break;
    case TableKey::DeleteRows:
        MMEditDeleteClick();
        break;
    case TableKey::HelpContents:
        // Runs the Help action, while the key itself stays unconsumed.
        MMHelpContents->trigger();
        break;
    case TableKey::FindNext:
        findNext();
        break;
    case TableKey::Exit:
        MMFileExitClick();
        // Returns at once without refocusing, because the window may be closing.
        return true;
    case TableKey::ToggleDecode:
        // Flipped directly, outside command(), so no refresh follows the toggle.
        m_state.DecodeNamesAsUtf8 = !m_state.DecodeNamesAsUtf8;
        break;
    }
    focusTable();
    return key.consumed;
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // A key the table left unhandled has been through its handler already.
    if (!tmsGrid->hasFocus() && tmsGridKeyDown(event))
        return;
    QMainWindow::keyPressEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing is refused while a pass runs, so the pass always ends through progressEnd.
    if (m_busy) {
        event->ignore();
        return;
    }
    event->accept();
    qApp->quit(); // the main window's end is the program's end
}

} // namespace velt
