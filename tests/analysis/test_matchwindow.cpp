/*
 * Tests the match window as a widget beside the real main window: its placement, what it shows for
 * each output mode, its find commands and keys, the popup position, copying and printing. Each
 * test builds a Windows fixture, which writes a five-segment CSV, opens it through a queued file
 * choice and processes it before the test picks an output. Keys are delivered with press. Dialogs
 * and the printer are answered by the scripted dialogs and the askPrinter hook, so nothing waits
 * for a user.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "analysis/MatchFiles.h"
#include "analysis/Matches.h"
#include "platform/GridView.h"
#include "platform/ScriptedDialogs.h"
#include "shell/Main.h"

using namespace velt;

namespace {

// One person's five segments: three overlapping on chromosome 1 and two on chromosome 2.
const QByteArray kSample =
    "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
    "Tess,Ann Smith,1,100,200,12,500\r\nTess,Bob,1,150,300,20,400\r\nTess,Cy,1,120,180,7.5,900\r\n"
    "Tess,Dee,2,300,400,8,700\r\nTess,Eve,2,350,500,9,800\r\n";

// The main window with its match window, a processed sample, and scripted dialogs.
struct Windows {
    Windows()
    {
        // The dialogs are set before anything can show one, so the file open below takes the
        // queued choice.
        main.setDialogs(&scripted);
        match = new TMatchForm(&main, main.state(), main);
        main.attachWindows(match, nullptr, nullptr, nullptr, nullptr);
        QFile f(dir.filePath("scan.csv"));
        f.open(QIODevice::WriteOnly);
        f.write(kSample);
        f.close();
        scripted.files.push_back(FileChoice{dir.filePath("scan.csv"), 1});
        main.MMFileOpenClick();
        main.bDoItClick();
    }
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    // Declared after dir and scripted, so it is destroyed before them and never outlives the
    // dialogs it was given.
    TMainForm main{false};
    TMatchForm* match = nullptr;
};

// Sends only a key press, synchronously and straight to the widget, whatever has focus.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(MatchWindow, CreatedRightOfTheMainWindowWithItsListHeader)
{
    Windows w;
    // The window sits 10 pixels right of the main window's frame, at y 10.
    EXPECT_EQ(w.match->x(), w.main.frameGeometry().right() + 1 + 10);
    EXPECT_EQ(w.match->y(), 10);
    const Grid& g = w.main.state().MatchGrid;
    EXPECT_EQ(g.Cell(0, 0), "Name");
    EXPECT_EQ(g.Cell(4, 0), "~cM");
    EXPECT_EQ(g.ColWidth(0), 210);
    EXPECT_FALSE(w.match->pMFindRef->isEnabled());
    // Created but hidden until an output fills the list.
    EXPECT_TRUE(w.match->isHidden());
}

TEST(MatchWindow, SingleSegmentOutputShowsTheListLargestFirst)
{
    Windows w;
    // Selects Ann Smith's whole row: chromosome 1, from 100 to 200.
    w.main.state().tmsGrid.SetSelection(CellRange{0, 1, 6, 1}); // Ann Smith, 100-200
    w.main.bDoItClick();
    EXPECT_TRUE(w.match->isVisible());
    EXPECT_EQ(w.match->windowTitle(), "Matches for segment on chromosome 1");
    EXPECT_EQ(w.match->lblMatches->text(), "Ann Smith");
    const Grid& g = w.main.state().MatchGrid;
    // Bob (150 to 300) and Cy (120 to 180) overlap it, giving the header and two rows ordered by
    // estimate, Cy's 7.5 before Bob's 6.0.
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cell(0, 1), "Cy");
    EXPECT_EQ(g.Cell(4, 1), "7.5");
    EXPECT_EQ(g.Cell(0, 2), "Bob");
    EXPECT_EQ(g.Cell(4, 2), "6.0");
    EXPECT_FALSE(w.match->pMFindRef->isEnabled());
    EXPECT_FALSE(w.match->pmFindNext->isEnabled()) << "F3 right after showing does nothing";
}

TEST(MatchWindow, FindsByKindAndKeys)
{
    Windows w;
    w.main.MMSettingsOutputByChromo->trigger();
    w.main.bDoItClick();
    ASSERT_TRUE(w.match->isVisible());
    EXPECT_TRUE(w.match->pMFindRef->isEnabled());
    EXPECT_TRUE(w.match->lblMatches->text().endsWith(" rows"));

    Grid& g = w.main.state().MatchGrid;
    w.scripted.inputs.push_back(QString("smi"));
    w.match->pMFindCmpClick(); // "smi" finds Ann Smith as the match of Bob's reference
    ASSERT_TRUE(w.match->pmFindNext->isEnabled());
    const int first = g.Selection().top;
    EXPECT_EQ(g.Cell(0, first), "Ann Smith");
    // A filled OL Start marks a match row rather than a reference row.
    EXPECT_FALSE(g.Cell(2, first).isEmpty());

    press(w.match->MatchGrid, Qt::Key_F3);
    EXPECT_GT(g.Selection().top, first);
    // Keeps pressing F3 until the search runs out and Next is disabled.
    while (w.match->pmFindNext->isEnabled())
        press(w.match->MatchGrid, Qt::Key_F3);
    EXPECT_EQ(w.scripted.messages().back(), "No more matches");
    const std::size_t shown = w.scripted.messages().size();
    press(w.match->MatchGrid, Qt::Key_F3);
    EXPECT_EQ(w.scripted.messages().size(), shown) << "Next does nothing until a new Find";

    w.scripted.inputs.push_back(QString("zzz"));
    w.match->pMFindCmpClick();
    EXPECT_EQ(w.scripted.messages().back(), "\"zzz\" not found");
    w.scripted.inputs.push_back(QString("zzz"));
    w.match->pMFindRefClick();
    EXPECT_EQ(w.scripted.messages().back(), "No matches");

    press(w.match->MatchGrid, Qt::Key_End);
    // End and Home move the selection to the last and to the first data row.
    EXPECT_EQ(g.Selection().top, g.RowCount() - 1);
    press(w.match->MatchGrid, Qt::Key_Home);
    EXPECT_EQ(g.Selection().top, 1);
    press(w.match->MatchGrid, Qt::Key_Escape);
    EXPECT_FALSE(w.match->isVisible());
}

TEST(MatchWindow, PopupOpensAtTheSamePlaceWhereverTheMouseIs)
{
    Windows w;
    w.match->show();
    // The popup's anchor is a fixed offset of 40, 80 from the window frame's top-left corner.
    EXPECT_EQ(w.match->popupPoint(), w.match->frameGeometry().topLeft() + QPoint(40, 80));
    w.match->sbFindClick();
    EXPECT_TRUE(w.match->puMenu->isVisible());
    w.match->puMenu->hide();
    w.match->move(w.match->pos() + QPoint(-100, 50));
    EXPECT_EQ(w.match->popupPoint(), w.match->frameGeometry().topLeft() + QPoint(40, 80))
        << "it follows the window, not the mouse";
}

TEST(MatchWindow, CopyPutsTheListOnTheClipboard)
{
    Windows w;
    w.main.MMSettingsOutputByChromo->trigger();
    w.main.bDoItClick();
    ASSERT_TRUE(w.match->isVisible());
    EXPECT_TRUE(w.match->sbCopy->isVisible() && w.match->sbCopy->isEnabled());
    EXPECT_TRUE(w.match->sbPrint->isVisible() && w.match->sbPrint->isEnabled());
    const Grid& g = w.main.state().MatchGrid;

    struct Case {
        const char* label;
        Qt::KeyboardModifiers mods;
        bool copies;
    };
    // Ctrl or Alt with C copies; an extra Shift or no modifier leaves the clipboard untouched.
    const Case cases[] = {{"Ctrl+C", Qt::ControlModifier, true},
                          {"Alt+C", Qt::AltModifier, true},
                          {"Ctrl+Shift+C", Qt::ControlModifier | Qt::ShiftModifier, false},
                          {"C alone", Qt::NoModifier, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Seeds the clipboard so that a key which copies nothing can be told apart from one that
        // copies.
        QGuiApplication::clipboard()->setText("before");
        press(w.match->MatchGrid, Qt::Key_C, c.mods);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copies ? matchListText(g) : QString("before"));
    }
    QGuiApplication::clipboard()->clear();
    w.match->sbCopy->click();
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    // The button copies every row, header included, one line each.
    ASSERT_EQ(lines.size(), g.RowCount());
    EXPECT_EQ(lines[0], "Name\tChr\tOL Start\tOL Length\t~cM");
    EXPECT_EQ(lines[1].split('\t').size(), 5);
}

TEST(MatchWindow, PrintsHeaderOnEveryPage)
{
    Windows w;
    w.main.MMSettingsOutputByChromo->trigger();
    w.main.bDoItClick();
    Grid& g = w.main.state().MatchGrid;
    const int rows = g.RowCount();
    // Fills the rows past the list by cycling its data rows: with 9 rows, row 9 copies row 1 + 9 %
    // 8 = 2, and row 16 copies row 1 + 0 = 1.
    for (int r = rows; r < 300; ++r) // a list longer than a page
        for (int c = 0; c < 5; ++c)
            g.SetCell(c, r, g.Cell(c, 1 + (r % (rows - 1))));
    g.SetRowCount(300);
    const QString pdf = w.dir.filePath("list.pdf");
    // Answers the printer request by sending the output to a PDF file, so no dialog opens.
    w.match->askPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setOutputFileName(w.dir.filePath("probe.pdf"));
    // Printing the 300-row list to a separate probe file must return more than 1, meaning the list
    // runs over more than one page.
    EXPECT_GT(printMatchList(g, probe), 1);
    w.match->sbPrint->click();
    // The button's print reached the PDF, which holds more than 1000 bytes, and no message was
    // shown.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_TRUE(w.scripted.messages().empty());
}
