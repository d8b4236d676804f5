// VELT: opens DNA segment files and shows who shares which piece of DNA.

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "CommandLineOpen.h"
#include "analysis/Matches.h"
#include "browsers/Browser.h"
#include "browsers/Detail.h"
#include "colours/Colors.h"
#include "shell/About.h"
#include "shell/Main.h"
#include "state/SharedState.h"

int main(int argc, char** argv)
{
    // Existing files are files to open; a path like "Hanover.csv" must not pass for the switch.
    QStringList switches;
    QString fileToOpen;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (fileToOpen.isEmpty() && QFileInfo(a).isFile())
            fileToOpen = QFileInfo(a).absoluteFilePath();
        else
            switches << a;
    }
    // Read before any window exists.
    const bool thresholdOverride = velt::parseThresholdOverride(switches);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELT"));
    QApplication::setOrganizationName(QStringLiteral("Tolvane"));
    // Every window, the secondary ones included, carries the program's icon.
    QApplication::setWindowIcon(velt::programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("velt"));

    velt::TMainForm MainForm(thresholdOverride);
    auto* MatchForm = new velt::TMatchForm(&MainForm, MainForm.state(), MainForm);
    auto* AboutBox = new velt::TAboutBox(&MainForm);
    auto* BrowserForm = new velt::TBrowserForm(&MainForm, MainForm.state(), MainForm);
    auto* DetailForm = new velt::TDetailForm(&MainForm, MainForm.state(), MainForm, BrowserForm);
    auto* ColorForm = new velt::TColorForm(&MainForm, MainForm.state(), MainForm);
    MainForm.attachWindows(MatchForm, AboutBox, BrowserForm, DetailForm, ColorForm);
    MainForm.show();
    if (!fileToOpen.isEmpty()) {
        QTimer::singleShot(0, &MainForm, [&MainForm, fileToOpen] {
            velt::CommandLineOpen dialogs(MainForm.dialogs(), fileToOpen);
            MainForm.setDialogs(&dialogs);
            MainForm.MMFileOpenClick();
            MainForm.setDialogs(nullptr);
        });
    }
    return app.exec();
}
