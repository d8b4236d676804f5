// velt-manual-shots OUTPUT_DIR SEGMENT_FILE: takes the manual's screenshots of the windows as
// a user sees them. Run it under Xvfb after a window changed, then look at the pictures:
//   xvfb-run -a -s "-screen 0 1400x1000x24" build/tools/manual/velt-manual-shots docs/images \
//       examples/ftdna-300-segments.csv

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include "analysis/Matches.h"
#include "platform/GridView.h"
#include "platform/ScriptedDialogs.h"
#include "shell/About.h"
#include "shell/Main.h"

using namespace velt;

namespace {

// Lets the windows paint for a moment.
void settle(int ms = 200)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget* window, const QString& path)
{
    window->raise();
    settle();
    const bool ok = window->grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(programIcon());
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: velt-manual-shots OUTPUT_DIR SEGMENT_FILE\n");
        return 1;
    }
    const QDir out(args[1]);
    ScriptedDialogs dialogs;
    TMainForm main(false);
    main.setDialogs(&dialogs);
    auto* match = new TMatchForm(&main, main.state(), main);
    main.attachWindows(match, nullptr, nullptr, nullptr, nullptr);
    main.show();
    settle(500);

    dialogs.files.push_back(FileChoice{QFileInfo(args[2]).absoluteFilePath(), 1});
    main.MMFileOpenClick();
    bool ok = save(&main, out.filePath(QStringLiteral("main-window.png")));

    main.bDoItClick(); // processes
    // A segment that several others overlap makes the telling example.
    SharedState& s = main.state();
    int best = 1, bestRows = 0;
    for (int r = 1; r < s.tmsGrid.RowCount(); ++r) {
        s.tmsGrid.SetSelection(CellRange{0, r, 6, r});
        main.bDoItClick();
        const int rows = s.MatchGrid.RowCount() - 1;
        if (rows > bestRows && rows <= 8) {
            best = r;
            bestRows = rows;
        }
    }
    s.tmsGrid.SetSelection(CellRange{0, best, 6, best});
    main.tmsGrid->scrollTo(main.tmsGrid->model()->index(qMax(1, best - 3), 0), QAbstractItemView::PositionAtTop);
    main.bDoItClick();
    ok = save(&main, out.filePath(QStringLiteral("main-processed.png"))) && ok;
    match->resize(match->width(), 260);
    ok = save(match, out.filePath(QStringLiteral("match-window.png"))) && ok;

    TAboutBox about(&main);
    about.show();
    settle();
    ok = save(&about, out.filePath(QStringLiteral("about-box.png"))) && ok;
    return ok ? 0 : 1;
}
