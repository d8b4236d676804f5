#include "shell/Commands.h"

#include "analysis/Outputs.h"
#include "analysis/Pipeline.h"
#include "datafiles/Import.h"
#include "platform/Dialogs.h"
#include "state/Host.h"
#include "state/Numbers.h"

namespace velt {

void bDoItClick(SharedState& s, Host& host)
{
    s.LimitToChromosome = false;
    if (s.DataProcessed) {
        switch (s.MainForm.Settings.Output) {
        case OutputMode::ByChromosome:
            outputByChromosome(s, host);
            break;
        case OutputMode::ByName:
            outputByName(s, host);
            break;
        case OutputMode::ToBrowser:
            outputToBrowser(s);
            break;
        case OutputMode::Single:
            outputSingleSegment(s);
            break;
        }
        return;
    }
    if (s.DataLoaded) {
        ProcessFile(s, host);
        return;
    }
    const Grid& t = s.tmsGrid;
    const bool blank =
        t.Cell(0, 1).isEmpty() && t.Cell(4, 1).isEmpty() && t.Cell(2, 2).isEmpty() && t.Cell(4, 2).isEmpty();
    if (blank || s.LastOpenedFile.isEmpty())
        MMFileOpenClick(s, host);
}

void edTMSThresholdChange(SharedState& s, Host& host)
{
    ClearMatchList(s);
    const std::optional<double> v = readNumber(s.MainForm.edTMSThreshold, s.LocaleFormat);
    if (v) {
        s.Threshold = float(*v);
    } else {
        s.Threshold = 5.0f;
        s.MainForm.edTMSThreshold = QStringLiteral("5.0");
    }
    Q_EMIT s.doc.settingsChanged();
    if (s.DataProcessed) {
        s.DataLoaded = false;
        s.DataProcessed = false;
        host.dialogs().message(QStringLiteral("File already processed...\nPlease reload file"));
        MMFileOpenClick(s, host);
    }
}

void edTMSThresholdExit(SharedState& s, Host&)
{
    Settings& st = s.MainForm.Settings;
    if (!s.ThresholdOverride) {
        const bool bulk = s.Threshold >= 5.0f;
        st.OutputByChromoEnabled = bulk;
        st.OutputByNameEnabled = bulk;
        if (!bulk && (st.Output == OutputMode::ByChromosome || st.Output == OutputMode::ByName))
            st.Output = OutputMode::Single;
    }
    s.MainForm.edTMSThreshold = formatHash0_0(s.Threshold, s.LocaleFormat);
    Q_EMIT s.doc.settingsChanged();
}

void MMSettingsDeleteRowsClick(SharedState& s, Host& host)
{
    if (s.DataProcessed) {
        host.dialogs().message(QStringLiteral("File already processed...\nPlease reload"));
        MMFileOpenClick(s, host);
    }
}

void outputModeClick(SharedState& s, Host&, OutputMode mode, bool checked)
{
    if (checked)
        s.MainForm.Settings.Output = mode;
    ClearMatchList(s);
    if (mode == OutputMode::ToBrowser) {
        if (checked)
            s.tmsGrid.SetSelectionMode(SelectionMode::DisjunctRows);
        Q_EMIT s.doc.settingsChanged();
        return;
    }
    QString caption;
    if (checked) {
        caption = mode == OutputMode::Single         ? QStringLiteral("Matches for (single) selected record")
                  : mode == OutputMode::ByChromosome ? QStringLiteral("Matches by Chromosome")
                                                     : QStringLiteral("Matches by Name");
    }
    s.MatchForm.MatchCaption = caption;
    s.MatchForm.lblMatches.clear();
    Q_EMIT s.doc.settingsChanged();
}

} // namespace velt
