/*
 * Holds the colour window's logic apart from its widgets, working on ColorWindowState's names grid
 * and on SharedState's NameList, ColorList, tmsGrid and colour-file fields. fillColorGrid fills
 * the grid when the window shows. sbApplyClick paints the chosen colour onto checked rows and sets
 * CustomColors, and FormClose then copies the grid's colours into ColorList and writes them to
 * ColorFilePath. The main window's Open and Do It commands are reached only through the two
 * pointers set by setColorCommands, and nothing runs while they are unset.
 */
#include "colours/ColorWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "colours/ColorText.h"
#include "colours/Painting.h"
#include "platform/ColorFile.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// Column indices of the names grid: check box, name, colour text.
constexpr int ColCheck = 0;
constexpr int ColNameText = 1;
constexpr int ColColorText = 2;
constexpr Argb Grey = 0xFF808080;

// Null until setColorCommands runs; runOpen and runDoIt do nothing until then.
StateCommand g_openFile = nullptr;
StateCommand g_doIt = nullptr;

void runOpen(SharedState& s, Host& host)
{
    if (g_openFile)
        g_openFile(s, host);
}

void runDoIt(SharedState& s, Host& host)
{
    if (g_doIt)
        g_doIt(s, host);
}

// Selects the hit's whole row across the three columns, whatever column matched, and scrolls it to
// the top.
void showHit(Grid& g, const FoundCell& hit)
{
    g.SetSelection(CellRange{0, hit.row, 2, hit.row});
    g.SetTopRow(hit.row);
}

} // namespace

void setColorCommands(StateCommand openFile, StateCommand doIt)
{
    g_openFile = openFile;
    g_doIt = doIt;
}

ColorWindowState::ColorWindowState()
{
    configureColorGrid(tmsColors);
}

// Returns false whenever it asks, whatever the answer, so the window opens only on a later click
// once data is processed.
bool MMEditColorsClick(SharedState& s, Host& host)
{
    if (!s.DataLoaded) {
        if (host.dialogs().question(QStringLiteral("Open data file?"), QuestionKind::Warning))
            runOpen(s, host);
        return false;
    }
    if (!s.DataProcessed) {
        if (host.dialogs().question(QStringLiteral("Process data file?"), QuestionKind::Warning))
            runDoIt(s, host);
        return false;
    }
    return true;
}

void openColorFile(SharedState& s, Host& host, const QString& path)
{
    if (!s.DataProcessed) {
        host.dialogs().message(QStringLiteral("Please process file first..."));
        runDoIt(s, host);
        return;
    }
    // ColorFilePath takes the new path before the existence check and the question. A missing
    // file, or one whose applying is declined, still becomes the file the next FormClose writes;
    // only a failed ApplyColorFile restores the old path.
    const QString previousPath = s.ColorFilePath;
    s.ColorFilePath = path;
    if (!QFileInfo::exists(path))
        return;
    if (!host.dialogs().question(QStringLiteral("Opening custom color file\nApply custom colors?"),
                                 QuestionKind::Confirmation))
        return;
    if (!ApplyColorFile(s, host)) {
        // Not a colour file we can read (reported): keep it out of reach of the next save,
        // which would otherwise replace it with the window's list.
        s.ColorFilePath = previousPath;
        return;
    }
    // Setting CustomColors makes the next FormClose write the window's list back to this file.
    s.CustomColors = true;
    PaintNameColors(s);
    Q_EMIT s.doc.colorsChanged();
    Q_EMIT s.doc.colorFileApplied(QFileInfo(path).fileName());
}

void configureColorGrid(Grid& g)
{
    g.SetColumnCount(3);
    g.Mode = SortMode::None;
    g.SetSelectionMode(SelectionMode::DisjunctRows);
    g.SetColWidth(0, 24);
    g.SetColWidth(1, 240);
    g.SetColWidth(2, 120);
    g.SetCell(0, 0, QString());
    g.SetCell(1, 0, QStringLiteral("Name"));
    g.SetCell(2, 0, QStringLiteral("Color"));
    // The callback keeps a reference to g, so that grid object must stay in place for as long as
    // the callback can run.
    g.OnGetCellLayout = [&g](int col, int row, CellLayout& l) { tmsColorsGetCellLayout(g, col, row, l); };
}

void fillColorGrid(ColorWindowState& w, const SharedState& s)
{
    const Grid& table = s.tmsGrid;
    std::vector<QString> picked;
    // Row 0 is the header, so only rows from 1 name people.
    for (int row : table.SelectedRows()) {
        if (row >= 1 && row < table.RowCount())
            picked.push_back(RowName(table, row));
    }
    NameList distinct(s.NameList.locale()); // sorted, one entry per person as in NameList
    distinct.build(picked);
    w.SelectedNames.clear();
    for (const QString& n : distinct)
        w.SelectedNames << n;

    const int count = s.NameList.count();
    // With fewer than two names the grid keeps its old contents, though SelectedNames has already
    // been refreshed.
    if (count < 2)
        return;
    // Names are prechecked only when two or more distinct people are selected; a single selection
    // checks nothing.
    const bool precheck = distinct.count() >= 2;
    Grid& g = w.tmsColors;
    GridUpdate update(g);
    g.ClearCells(0, 1, 2, g.RowCount() - 1);
    g.UnSelectRows(1, g.RowCount() - 1);
    // One extra row for the header.
    g.SetRowCount(count + 1);
    g.AddHeaderCheckBox(ColCheck, false);
    for (int i = 0; i < count; ++i) {
        const int row = i + 1;
        const QString& name = s.NameList.at(i);
        // ColorList may be shorter than NameList; a missing colour shows as empty text with fill
        // 0.
        const QString color = i < s.ColorList.size() ? s.ColorList[i] : QString();
        g.AddCheckBox(ColCheck, row, precheck && distinct.contains(name));
        g.SetCell(ColNameText, row, name);
        g.SetCell(ColColorText, row, color);
        const Argb fill = color.isEmpty() ? 0 : TextToColor(color);
        g.SetColor(ColNameText, row, fill);
        g.SetColor(ColColorText, row, fill);
    }
}

void tmsColorsGetCellLayout(const Grid& g, int col, int row, CellLayout& l)
{
    if (row == 0) {
        // Header text is drawn at half the header row's height, bold grey and centred.
        l.fontSize = g.RowHeight(0) / 2.0;
        l.fontColor = Grey;
        l.fontStyles |= StyleBold;
        l.align = CellAlign::Center;
        return;
    }
    l.align = col == ColCheck ? CellAlign::Center : CellAlign::Leading;
    // A selected row is shown in bold, in its name cell's colour, on a grey fill.
    if (g.RowSelect(row)) {
        l.fontStyles |= StyleBold;
        l.fontColor = g.Color(ColNameText, row);
        l.fill = Grey;
    }
}

Argb ContrastTextColor(Argb c)
{
    // Example: 0xFF3C8080 has red 0x3C (60), below 63, so white ink; 0xFF808080 gets black.
    const Argb r = (c >> 16) & 0xFF, gr = (c >> 8) & 0xFF, b = c & 0xFF;
    return (r < 63 || gr < 63 || b < 63) ? 0xFFFFFFFF : 0xFF000000;
}

void sbApplyClick(ColorWindowState& w, SharedState& s)
{
    s.CustomColors = true; // even for "Null": the next closing writes the colour file
    const Argb color = w.ColorListChecked ? w.DropDownColor : w.QuadrantColor;
    // Null (0) still leaves CustomColors set but changes no row.
    if (color == 0)
        return;
    Grid& g = w.tmsColors;
    const QString text = ColorToText(color);
    const Argb ink = ContrastTextColor(color);
    GridUpdate update(g);
    for (int row = 1; row < g.RowCount(); ++row) {
        if (!g.CheckBoxState(ColCheck, row))
            continue;
        // Each applied row is unchecked, so the next Apply starts from an empty selection; the
        // header box is cleared afterwards for the same reason.
        g.SetCheckBoxState(ColCheck, row, false);
        g.SetCell(ColColorText, row, text);
        // Both cells get the fill, the contrasting ink and bold.
        for (int col : {ColNameText, ColColorText}) {
            g.SetColor(col, row, color);
            g.SetFontColor(col, row, ink);
            g.SetFontStyles(col, row, StyleBold);
        }
    }
    if (g.HasCheckBox(ColCheck, 0))
        g.SetCheckBoxState(ColCheck, 0, false);
}

void checkAllNames(ColorWindowState& w, bool checked)
{
    Grid& g = w.tmsColors;
    {
        GridUpdate update(g);
        for (int row = 1; row < g.RowCount(); ++row) {
            if (g.HasCheckBox(ColCheck, row))
                g.SetCheckBoxState(ColCheck, row, checked);
        }
        g.UnSelectRows(1, g.RowCount() - 1);
    }
    g.SetTopRow(1);
}

bool FormClose(ColorWindowState& w, SharedState& s, Host& host)
{
    if (s.CustomColors) {
        const Grid& g = w.tmsColors;
        // Rows whose name NameList no longer holds (a list that changed while the window
        // stayed open, or one too short to fill it) belong to another list: skipped.
        std::vector<int> rows;
        {
            GridUpdate update(s.tmsGrid);
            for (int row = 1; row < g.RowCount(); ++row) {
                // Rows are matched to ColorList by name, not by position, and the colour is read
                // from the cell's fill, not its text.
                const int i = s.NameList.indexOf(g.Cell(ColNameText, row));
                if (i < 0 || i >= s.ColorList.size())
                    continue;
                s.ColorList[i] = ColorToText(g.Color(ColColorText, row));
                rows.push_back(row);
            }
            // Repainting inside the GridUpdate batches the segment table's changes.
            PaintNameColors(s);
        }
        Q_EMIT s.doc.colorsChanged();

        // A file is written only with a path and at least one matched row. createEmpty starts it
        // anew, so it holds exactly the matched rows in grid order.
        if (!rows.empty() && !s.ColorFilePath.isEmpty()) {
            ColorFile file;
            file.setFileName(s.ColorFilePath);
            file.createEmpty();
            for (int row : rows)
                file.append(g.Cell(ColNameText, row), g.Cell(ColColorText, row));
            try {
                file.saveToFile(s.ColorFilePath);
            } catch (const Error& e) {
                host.dialogs().message(e.message());
                // Returning early leaves Caption and CustomColors as they were.
                return false;
            }
            // cdsColors is pointed at the saved path, so a later Reset writes back to this same
            // file.
            s.cdsColors.close();
            s.cdsColors.setFileName(s.ColorFilePath);
        }
    }
    w.Caption = QStringLiteral("Assign Colors");
    return true;
}

void sbFindClick(ColorWindowState& w, Dialogs& dialogs)
{
    // Cleared first, so a cancelled query leaves no search text.
    w.ColorFindText.clear();
    const std::optional<QString> text =
        dialogs.inputQuery(QStringLiteral("Find Name"), QStringLiteral("Enter name: "), QString());
    if (!text)
        return;
    w.ColorFindText = *text;
    // Keeps the grid's search position, which puMNextClick continues from.
    const FoundCell hit = w.tmsColors.FindFirst(*text);
    if (!hit.found()) {
        dialogs.message(u'"' + *text + QStringLiteral("\" not found"));
        return;
    }
    showHit(w.tmsColors, hit);
}

void puMNextClick(ColorWindowState& w, Dialogs& dialogs)
{
    const FoundCell hit = w.tmsColors.FindNext();
    if (!hit.found()) {
        dialogs.message(QStringLiteral("No more matches"));
        return;
    }
    showHit(w.tmsColors, hit);
}

void puMResetClick(ColorWindowState& w, SharedState& s, Host& host, const std::function<void()>& closeWindow)
{
    // The dataset holds what ApplyColorFile read or the list last saved; it is written back
    // only to the file it came from, so another file's records never land in this one.
    if (s.cdsColors.isOpen() && !s.ColorFilePath.isEmpty() && s.cdsColors.fileName() == s.ColorFilePath)
        s.cdsColors.saveToFile(s.ColorFilePath);

    const QString colorName = QFileInfo(s.ColorFilePath).fileName();
    // The colour file is set aside only when its file name equals the companion's, ignoring case
    // and folder; otherwise it stays where it is.
    if (!colorName.isEmpty()
        && colorName.compare(QFileInfo(s.CompanionColorFilePath).fileName(), Qt::CaseInsensitive) == 0) {
        // The backup goes beside the last opened file, or the data file when none was opened,
        // under that file's base name.
        const QFileInfo chosen(s.LastOpenedFile.isEmpty() ? s.DataFilePath : s.LastOpenedFile);
        const QDateTime t = w.now();
        // Builds "-YYYYMMDD-hhmm"; the year is padded with spaces, the other fields with zeros.
        const QString stamp = QStringLiteral("-%1%2%3-%4%5")
                                  .arg(t.date().year(), 4, 10, QChar(u' '))
                                  .arg(t.date().month(), 2, 10, QChar(u'0'))
                                  .arg(t.date().day(), 2, 10, QChar(u'0'))
                                  .arg(t.time().hour(), 2, 10, QChar(u'0'))
                                  .arg(t.time().minute(), 2, 10, QChar(u'0'));
        const QString backup = chosen.path() + u'/' + chosen.completeBaseName() + stamp + QStringLiteral(".cds");
        QFile::rename(s.ColorFilePath, backup); // a failed rename is not reported
        s.ColorFilePath = backup;
        s.cdsColors.setFileName(backup);
    }
    // CustomColors is cleared before the window closes, so FormClose writes nothing back;
    // DataProcessed is cleared so the Do It that follows processes again.
    s.CustomColors = false;
    s.DataProcessed = false;
    if (closeWindow)
        closeWindow();
    runDoIt(s, host);
}

ColorKey colorKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is dropped so keypad keys count the same; beyond that, modifiers must match
    // exactly, so Ctrl+Alt+A only counts as Consumed.
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    const bool ctrl = m == Qt::ControlModifier;
    const bool ctrlShift = m == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool alt = m == Qt::AltModifier;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        return ColorKey::Close;
    case Qt::Key_End:
        return ColorKey::End;
    case Qt::Key_Home:
        return ColorKey::Home;
    case Qt::Key_A:
        return ctrl || ctrlShift ? ColorKey::CheckAll : ColorKey::Consumed;
    case Qt::Key_N:
        return ctrl || ctrlShift ? ColorKey::UncheckAll : ColorKey::Consumed;
    case Qt::Key_F:
        return ctrl || alt ? ColorKey::Find : ColorKey::Consumed;
    case Qt::Key_R:
        return ctrlShift ? ColorKey::Reset : ColorKey::Consumed;
    case Qt::Key_F3:
        return ColorKey::Next;
    default:
        return ColorKey::NotMine;
    }
}

void selectAndShowRow(Grid& g, int row)
{
    // With only the header row nothing is selected; the row number itself is not range-checked.
    if (g.RowCount() < 2)
        return;
    g.SetSelection(CellRange{0, row, 2, row});
    g.SetTopRow(row);
}

} // namespace velt
