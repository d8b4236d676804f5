/*
 * Runs the names list: a Grid shown by a GridView, filled and read through the shared names-list
 * helpers, with find, find next, multi-selection and the shared keys. The owning window plugs in
 * clear, repopulate and formKeyDown. Keys the list does not keep for its own cursor go to
 * formKeyDown, and runKey dispatches a NamesKey to the panel or to those callbacks. The header
 * text follows SharedState.MultiSelect and is refreshed on the document's settingsChanged signal,
 * which this panel itself emits after changing a shared setting.
 */
#include "browsers/NamesPanel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "platform/Dialogs.h"
#include "platform/GridView.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// Keys the list uses for its own cursor: navigation without Ctrl alone.
bool listKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Navigation keys stay with the list unless Ctrl is the only modifier among Ctrl, Alt,
        // Shift and Meta. Down and Shift+Down move the list's cursor, Ctrl+Down goes to the
        // window, and Ctrl+Shift+Down stays with the list.
        const auto m = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
        return m != Qt::ControlModifier;
    }
    default:
        return false;
    }
}

} // namespace

NamesPanel::NamesPanel(const NamesListKind& kind, SharedState& state, Host& host, QWidget* parentWidget)
    : QObject(parentWidget), grid(2, 1), m_kind(kind), m_state(state), m_host(host)
{
    createNamesList(grid);
    grid.SetCell(0, 0, namesHeaderText(m_state.MultiSelect));
    grid.AddHeaderCheckBox(1, true);
    grid.OnGetCellLayout = [this](int col, int row, CellLayout& layout) {
        namesCellLayout(grid, col, row, grid.DefaultRowHeight(), layout);
    };
    tmsNames = new GridView(&grid, parentWidget);
    tmsNames->setObjectName(QStringLiteral("tmsNames"));
    tmsNames->setAccessibleName(QStringLiteral("Names"));
    tmsNames->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tmsNames->onKeyPress = [this](QKeyEvent* e) {
        // Returning false lets the GridView handle the key itself. Otherwise the window's handler
        // decides, and with no handler installed the key is left unhandled.
        if (listKey(e))
            return false;
        return formKeyDown && formKeyDown(e);
    };
    // The header text of both windows' lists follows the shared flag.
    connect(&m_state.doc, &Document::settingsChanged, this, &NamesPanel::refreshHeader);
}

void NamesPanel::refreshHeader()
{
    const QString text = namesHeaderText(m_state.MultiSelect);
    // The cell is rewritten only when its text differs, so a settings change that leaves
    // MultiSelect as it was leaves the header alone.
    if (grid.Cell(0, 0) != text)
        grid.SetCell(0, 0, text);
}

void NamesPanel::fill(const std::vector<QString>& shownNames)
{
    fillNamesList(grid, shownNames, m_kind, m_state);
    // Refreshing after the fill keeps the header matching MultiSelect once the list is rebuilt.
    refreshHeader();
}

bool NamesPanel::selectionStep()
{
    return namesSelectionStep(grid, m_state.MultiSelect);
}

std::vector<QString> NamesPanel::checkedNames() const
{
    return collectCheckedNames(grid);
}

void NamesPanel::focus()
{
    tmsNames->setFocus();
}

void NamesPanel::select(int row)
{
    // Selects both columns of the row and scrolls it to the top of the list.
    grid.SetSelection(CellRange{0, row, 1, row});
    grid.SetTopRow(row);
}

void NamesPanel::bFindClick()
{
    // The stored text is cleared first, so the query always opens empty, and a cancel leaves
    // FindText empty.
    m_state.FindText.clear();
    const std::optional<QString> text =
        m_host.dialogs().inputQuery(QStringLiteral("Find Name"), QStringLiteral("Enter name: "), m_state.FindText);
    if (!text) {
        focus();
        return;
    }
    m_state.FindText = *text;
    // findFirst starts the search held in m_finder. findNext takes no text and continues from
    // there; both return a negative row when nothing matches.
    const int row = m_finder.findFirst(grid, m_state.FindText);
    if (row < 0)
        m_host.dialogs().message(NameFinder::notFoundMessage(m_state.FindText));
    else
        select(row);
    focus();
}

void NamesPanel::findNext()
{
    const int row = m_finder.findNext(grid);
    if (row < 0)
        m_host.dialogs().message(QStringLiteral("No more matches"));
    else
        select(row);
    focus();
}

void NamesPanel::multiSelectToggle()
{
    // Turning multi-selection on switches to disjoint rows and, when a clear is installed, clears
    // the window; turning it off only changes the mode. Both paths emit settingsChanged, so every
    // panel's header follows, and then tell the user.
    m_state.MultiSelect = !m_state.MultiSelect;
    if (m_state.MultiSelect) {
        grid.SetSelectionMode(SelectionMode::DisjunctRows);
        if (clear)
            clear();
        Q_EMIT m_state.doc.settingsChanged();
        m_host.dialogs().message(QStringLiteral("Multi-record selection ON"));
    } else {
        grid.SetSelectionMode(SelectionMode::SingleRow);
        Q_EMIT m_state.doc.settingsChanged();
        m_host.dialogs().message(QStringLiteral("Multi-record selection OFF"));
    }
}

void NamesPanel::firstRow()
{
    // Row 0 is the header, so the first name is row 1, and a list with only the header selects
    // nothing.
    if (grid.RowCount() > 1)
        select(1);
}

void NamesPanel::lastRow()
{
    if (grid.RowCount() > 1)
        select(grid.RowCount() - 1);
}

bool NamesPanel::runKey(NamesKey key)
{
    const auto redraw = [this] {
        if (repopulate)
            repopulate();
    };
    switch (key) {
    // None returns false and leaves the focus alone. Every other key returns true and puts the
    // focus back on the list.
    case NamesKey::None: return false;
    case NamesKey::CheckAll: setAllChecks(grid, true, m_kind); redraw(); break;
    case NamesKey::UncheckAll: setAllChecks(grid, false, m_kind); redraw(); break;
    case NamesKey::Repopulate: redraw(); break;
    case NamesKey::Clear:
        if (clear)
            clear();
        break;
    case NamesKey::Find: bFindClick(); break;
    case NamesKey::FindNext: findNext(); break;
    case NamesKey::BordersOff:
    case NamesKey::BordersOn:
        // Both border keys set the shared Borders flag, announce the change and redraw.
        m_state.MainForm.Settings.Borders = key == NamesKey::BordersOn;
        Q_EMIT m_state.doc.settingsChanged();
        redraw();
        break;
    case NamesKey::MultiSelect: multiSelectToggle(); break;
    case NamesKey::First: firstRow(); break;
    case NamesKey::Last: lastRow(); break;
    case NamesKey::Consumed: break;
    }
    focus();
    return true;
}

} // namespace velt
