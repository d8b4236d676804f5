#include "BatchRun.h"

#include "FileNames.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QByteArrayView>
#include <QFile>
#include <QFileDevice>
#include <QGuiApplication>

#include "analysis/MatchFiles.h"
#include "analysis/Outputs.h"
#include "browsers/Drawing.h"
#include "colours/Painting.h"
#include "datafiles/Export.h"
#include "datafiles/Import.h"
#include "datafiles/Layouts.h"
#include "icw/ICW.h"
#include "platform/Error.h"
#include "platform/Grid.h"
#include "platform/SafeSave.h"
#include "platform/XlsxWriter.h"
#include "shell/Commands.h"
#include "state/HeadlessHost.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

namespace velt::batch {

namespace {

enum class Mode { Table, Segment, Chromosome, Name, Colors };

struct Options {
    std::optional<QString> threshold;
    bool keepNonMatching = false;
    bool over = false;
    std::optional<QString> colors;
    Mode mode = Mode::Table;
    std::optional<int> row;
    bool header = false;
    std::optional<QString> output;
    std::optional<QString> icw;
    bool parseIcwNames = false;
    bool xlsx = false; // --format xlsx
    QString file;
    bool help = false;
    std::optional<QString> picture; // --picture FILE
    std::optional<QString> names;   // --names "A;B;C"
    std::optional<int> chromosome;  // --chromosome N: the single view
};

// "1".."22", "23", "X" or "x"; 0 for anything else.
int pictureChromosome(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
        return ChromosomeBarCount;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= 1 && n <= ChromosomeBarCount ? n : 0;
}

void writeText(QIODevice& dev, const QString& text)
{
    dev.write(text.toLocal8Bit());
}

// Returns the reason the arguments cannot be used, or nothing.
std::optional<QString> parseArguments(const QStringList& args, Options& o)
{
    bool haveFile = false;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (!optionsEnded && a.startsWith(u'-') && a.size() > 1) {
            if (a == QLatin1String("--")) {
                optionsEnded = true;
            } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
                o.help = true;
            } else if (a == QLatin1String("--keep-nonmatching")) {
                o.keepNonMatching = true;
            } else if (a == QLatin1String("--over")) {
                o.over = true;
            } else if (a == QLatin1String("--header")) {
                o.header = true;
            } else if (a == QLatin1String("--parse-icw-names")) {
                o.parseIcwNames = true;
            } else if (a == QLatin1String("--picture") || a == QLatin1String("--names")
                       || a == QLatin1String("--chromosome")) {
                const std::optional<QString> v = value();
                if (!v)
                    return a + QStringLiteral(" needs a value");
                if (a == QLatin1String("--picture")) {
                    o.picture = *v;
                } else if (a == QLatin1String("--names")) {
                    o.names = *v;
                } else {
                    const int c = pictureChromosome(*v);
                    if (!c)
                        return QStringLiteral("--chromosome needs 1 to 22, X or 23, not '%1'").arg(*v);
                    o.chromosome = c;
                }
            } else if (a == QLatin1String("--threshold") || a == QLatin1String("--colors")
                       || a == QLatin1String("--output") || a == QLatin1String("--row")
                       || a == QLatin1String("-o") || a == QLatin1String("--icw")
                       || a == QLatin1String("--format")) {
                const std::optional<QString> v = value();
                if (!v)
                    return a + QStringLiteral(" needs a value");
                if (a == QLatin1String("--threshold")) {
                    o.threshold = *v;
                } else if (a == QLatin1String("--colors")) {
                    o.colors = *v;
                } else if (a == QLatin1String("-o")) {
                    o.output = *v;
                } else if (a == QLatin1String("--icw")) {
                    o.icw = *v;
                } else if (a == QLatin1String("--format")) {
                    if (*v != QLatin1String("csv") && *v != QLatin1String("xlsx"))
                        return QStringLiteral("unknown format '%1' (csv or xlsx)").arg(*v);
                    o.xlsx = *v == QLatin1String("xlsx");
                } else if (a == QLatin1String("--row")) {
                    bool ok = false;
                    const int n = v->toInt(&ok);
                    if (!ok)
                        return QStringLiteral("--row needs a whole number, not '%1'").arg(*v);
                    o.row = n;
                } else {
                    static const std::pair<const char*, Mode> modes[] = {{"table", Mode::Table},
                                                                         {"segment", Mode::Segment},
                                                                         {"chromosome", Mode::Chromosome},
                                                                         {"name", Mode::Name},
                                                                         {"colors", Mode::Colors}};
                    bool known = false;
                    for (const auto& [text, m] : modes) {
                        if (*v == QLatin1String(text)) {
                            o.mode = m;
                            known = true;
                        }
                    }
                    if (!known)
                        return QStringLiteral("unknown output mode '%1'").arg(*v);
                }
            } else {
                return QStringLiteral("unknown option '%1'").arg(a);
            }
            continue;
        }
        if (haveFile)
            return QStringLiteral("only one segment file, please");
        o.file = a;
        haveFile = true;
    }
    if (o.help)
        return std::nullopt;
    if (!haveFile)
        return QStringLiteral("no segment file given");
    if (o.row && o.mode != Mode::Segment)
        return QStringLiteral("--row goes with --output segment");
    if (!o.row && o.mode == Mode::Segment)
        return QStringLiteral("--output segment needs the row to scan (--row N)");
    if (o.parseIcwNames && !o.icw)
        return QStringLiteral("--parse-icw-names goes with --icw");
    if (o.xlsx && !o.output)
        return QStringLiteral("--format xlsx needs a file to write (-o FILE)");
    if ((o.names || o.chromosome) && !o.picture)
        return QStringLiteral("--names and --chromosome go with --picture");
    return std::nullopt;
}

// Questions are answered No, as the scripted dialogs do, except while yesToQuestions is
// set: then Yes, noted on standard error so that the answer is not a silent one.
class BatchDialogs : public ScriptedDialogs {
public:
    explicit BatchDialogs(Streams& streams) : m_streams(streams) {}
    bool question(const QString& text, QuestionKind kind) override
    {
        if (!yesToQuestions)
            return ScriptedDialogs::question(text, kind);
        asked.push_back({Asked::Question, text, {}});
        writeText(m_streams.err, text + QStringLiteral(" Yes\n"));
        return true;
    }
    bool yesToQuestions = false;

private:
    Streams& m_streams;
};

// The Host of a run without windows: messages go to standard error and mark the run as
// failed; the progress bar becomes a percentage on a terminal.
class BatchHost : public HeadlessHost {
public:
    BatchHost(Streams& streams, const FileNames& names) : m_streams(streams), m_names(names), m_dialogs(streams)
    {
        m_dialogs.onMessage = [this](const QString& text) { report(text); };
    }
    Dialogs& dialogs() override { return m_dialogs; }
    BatchDialogs& batchDialogs() { return m_dialogs; }

    void progressStart() override { m_lastPercent = -1; }
    void progressSet(int percent) override
    {
        if (!m_streams.progress || percent == m_lastPercent)
            return;
        m_lastPercent = percent;
        writeText(m_streams.err, QStringLiteral("\r%1%").arg(percent));
    }
    void progressEnd() override
    {
        if (m_lastPercent >= 0)
            writeText(m_streams.err, QStringLiteral("\r     \r"));
        m_lastPercent = -1;
    }

    // A bulk output stops once this says so (its target failed): computing rows that can no
    // longer be written only costs time.
    bool cancelRequested() override { return stopWhen && stopWhen(); }
    std::function<bool()> stopWhen;

    void report(const QString& text)
    {
        progressEnd();
        writeText(m_streams.err, m_names.shown(text) + u'\n');
        m_failed = true;
    }
    bool failed() const { return m_failed; }
    // Written on standard error without failing the run.
    void note(const QString& text)
    {
        progressEnd();
        writeText(m_streams.err, m_names.shown(text) + u'\n');
    }

private:
    Streams& m_streams;
    const FileNames& m_names;
    BatchDialogs m_dialogs;
    int m_lastPercent = -1;
    bool m_failed = false;
};

constexpr int kRowsPerChunk = 1000;

// Where the CSV goes: a file saved safely (a temporary file that replaces the target only
// once complete), or standard output. The first failure is kept and ends the writing.
// With columns given (--format xlsx), the rows go to a spreadsheet at path instead, through
// the spreadsheet writer, which is saved just as safely.
class CsvSink {
public:
    CsvSink(const std::optional<QString>& path, QIODevice& out, std::optional<std::vector<XlsxColumn>> columns = {},
            const QLocale& locale = QLocale::c())
        : m_out(out)
    {
        if (path) {
            try {
                if (columns)
                    m_sheet.emplace(*path, std::move(*columns), locale);
                else
                    m_file.emplace(*path);
            } catch (const Error& e) {
                m_failure = e.message();
            }
        }
    }
    bool ok() const { return !m_failure; }
    bool isSheet() const { return m_sheet.has_value(); }
    void sheetHeader(const Grid& grid)
    {
        guard([&] {
            m_sheet->setColumnWidths(grid);
            m_sheet->writeHeader(grid);
        });
    }
    void sheetRows(const Grid& grid, int first, int last)
    {
        guard([&] { m_sheet->writeRows(grid, first, last); });
    }
    void write(QByteArrayView bytes)
    {
        if (!ok() || bytes.isEmpty())
            return;
        if (m_file) {
            try {
                m_file->write(bytes);
            } catch (const Error& e) {
                m_failure = e.message();
            }
        } else if (m_out.write(bytes.data(), bytes.size()) != bytes.size()) {
            m_failure = m_out.errorString();
        }
    }
    // The run failed elsewhere: a file target is left as it was.
    void abandon()
    {
        m_file.reset();
        m_sheet.reset();
        m_failure = QString();
    }
    // Returns the reason of a failure, or nothing.
    std::optional<QString> finish()
    {
        if (m_sheet && !m_failure) {
            guard([&] { m_sheet->commit(); });
            return m_failure;
        }
        if (m_failure || !m_file) {
            if (!m_failure) {
                if (auto* file = qobject_cast<QFileDevice*>(&m_out); file && !file->flush())
                    m_failure = m_out.errorString();
            }
            return m_failure;
        }
        try {
            m_file->commit();
        } catch (const Error& e) {
            m_failure = e.message();
        }
        return m_failure;
    }

private:
    template <typename F> void guard(F&& f)
    {
        if (!ok())
            return;
        try {
            f();
        } catch (const Error& e) {
            m_failure = e.message();
        }
    }

    QIODevice& m_out;
    std::optional<SafeSave> m_file;
    std::optional<XlsxWriter> m_sheet;
    std::optional<QString> m_failure;
};

// The start of the CSV: the byte-order mark, with the header line when asked for.
void writeCsvStart(CsvSink& sink, const Grid& grid, bool header)
{
    if (sink.isSheet()) { // a sheet always has its header row
        sink.sheetHeader(grid);
        return;
    }
    QByteArray start(CsvByteOrderMark);
    if (header)
        grid.AppendCSVRows(start, 0, 0);
    sink.write(start);
}

// Data rows first..last as the grid's writer writes them, a chunk at a time, so a big
// table's whole CSV is never held in memory at once.
void writeCsvRows(CsvSink& sink, const Grid& grid, int first, int last)
{
    if (sink.isSheet()) {
        sink.sheetRows(grid, first, last);
        return;
    }
    QByteArray chunk;
    for (int from = first; from <= last && sink.ok(); from += kRowsPerChunk) {
        chunk.clear();
        grid.AppendCSVRows(chunk, from, std::min(last, from + kRowsPerChunk - 1));
        sink.write(chunk);
    }
}

// The CSV of a grid: byte-order mark, the header line when asked for, rows 1 to the last,
// and always a final line break. Rows handed out earlier (streamed) count as written.
void writeCsv(CsvSink& sink, const Grid& grid, bool header, bool started = false, long long before = 0)
{
    if (!started)
        writeCsvStart(sink, grid, header);
    const int rows = grid.RowCount();
    if (!header && rows <= 1 && before == 0 && !sink.isSheet())
        sink.write("\r\n");
    else
        writeCsvRows(sink, grid, 1, rows - 1);
}

Grid colorGrid(const SharedState& state)
{
    const int names = state.NameList.count();
    Grid grid(2, names + 1);
    grid.SetCell(0, 0, QStringLiteral("Name"));
    grid.SetCell(1, 0, QStringLiteral("Color"));
    for (int i = 0; i < names; ++i) {
        grid.SetCell(0, i + 1, state.NameList.at(i));
        grid.SetCell(1, i + 1, state.ColorList.value(i));
    }
    return grid;
}

// A colour file named on the command line (or the companion file beside the segment file),
// as a colour file accepted in the Open command after processing. The window's dialog only
// offers files that exist; here a missing file named on the command line is an error rather
// than silently keeping the generated colours. A colour text that does not convert keeps
// that name's generated colour and is reported with the file it came from.
bool applyColors(SharedState& state, BatchHost& host, const QString& path, bool companion)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        if (companion) {
            host.note(path + QStringLiteral(": ") + probe.errorString() + QStringLiteral(" (generated colors used)"));
            return true;
        }
        host.report(path + QStringLiteral(": ") + probe.errorString());
        return false;
    }
    probe.close();
    state.ColorFilePath = path;
    state.CustomColors = true;
    BatchDialogs& dialogs = host.batchDialogs();
    const auto plain = dialogs.onMessage;
    dialogs.onMessage = [&](const QString& text) { host.note(path + QStringLiteral(": ") + text); };
    bool applied = false;
    {
        struct Restore {
            BatchDialogs& d;
            std::function<void(const QString&)> f;
            ~Restore() { d.onMessage = std::move(f); }
        } restore{dialogs, plain};
        applied = ApplyColorFile(state, host);
    }
    if (!applied) {
        if (!companion) {
            host.report(path + QStringLiteral(": not applied"));
            return false;
        }
        state.CustomColors = false;
        BuildColorList(state);
        host.note(path + QStringLiteral(": not applied (generated colors used)"));
    } else {
        host.note(QStringLiteral("Colors from ") + path);
    }
    PaintNameColors(state);
    return !host.failed();
}

// "Apply ICW..." with the list named on the command line, its mismatch question answered
// Yes. What the command line says afterwards holds: the output mode, and
// --keep-nonmatching as unchecking "&Delete non-matching" after applying the list.
bool applyIcw(SharedState& state, BatchHost& host, const Options& o, OutputMode mode)
{
    if (!state.FTDNALayout) {
        host.report(o.file + QStringLiteral(": not in an FTDNA layout; --icw needs an FTDNA segment file"));
        return false;
    }
    QFile probe(*o.icw);
    if (!probe.open(QIODevice::ReadOnly)) {
        host.report(*o.icw + QStringLiteral(": ") + probe.errorString());
        return false;
    }
    probe.close();
    state.MainForm.Settings.ParseICW = o.parseIcwNames;
    host.batchDialogs().yesToQuestions = true;
    const bool applied = applyICWFile(state, host, *o.icw);
    host.batchDialogs().yesToQuestions = false;
    if (!applied || host.failed())
        return false;
    state.MainForm.Settings.DeleteRows = !o.keepNonMatching;
    state.MainForm.Settings.Output = mode;
    return true;
}

// --picture: the chromosome browser, or the single view of --chromosome, of every row, with
// the names the window would pre-check or those listed, written in the format of the file's
// extension. A listed name that the table does not hold fails the run.
bool writeBatchPicture(SharedState& state, BatchHost& host, const Options& o)
{
    const PictureFormat format = *pictureFormatOf(*o.picture);
    Grid& table = state.tmsGrid;
    {
        GridUpdate update(table);
        for (int r = 1; r < table.RowCount(); ++r)
            table.SetRowSelect(r, true);
    }
    RowCache cache;
    const int chromosome = o.chromosome.value_or(0);
    const std::vector<QString> all = shownNames(state, cache);
    const std::vector<QString> listed = chromosome ? shownNames(state, cache, chromosome) : all;
    const NamesListKind& kind = chromosome ? DetailNamesKind : BrowserNamesKind;
    std::vector<QString> checked;
    if (o.names) {
        // As the names list matches a name to its rows: letter case ignored.
        const auto holds = [](const std::vector<QString>& names, const QString& name) {
            return std::any_of(names.begin(), names.end(),
                               [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        };
        QStringList wanted;
        for (const QString& part : o.names->split(u';')) {
            const QString name = part.trimmed();
            if (name.isEmpty())
                continue;
            if (!holds(all, name)) {
                host.report(QStringLiteral("--names: \"%1\" is not a name of the table").arg(name));
                return false;
            }
            if (chromosome && !holds(listed, name))
                host.note(QStringLiteral("--names: \"%1\" has no segment on chromosome %2")
                              .arg(name, chromosomeName(chromosome)));
            wanted << name;
        }
        for (const QString& name : listed)
            if (wanted.contains(name, Qt::CaseInsensitive))
                checked.push_back(name);
    } else {
        checked.assign(listed.begin(), listed.begin() + std::min<std::ptrdiff_t>(listed.size(), kind.preCheckLimit));
    }
    const int limit = chromosome ? DetailMaxNames : BrowserMaxNames;
    if (int(checked.size()) > limit) {
        host.report(chromosome ? detailTooManyMessage() : browserTooManyMessage());
        return false;
    }
    const PictureContent picture =
        chromosome ? detailPicture(state, chromosome, checked, cache, ZoomView(state.ChromosomeLength[std::size_t(chromosome)]))
                   : browserPicture(state, checked, cache);
    try {
        writePicture(picture, *o.picture, format, state.LocaleFormat);
    } catch (const Error& e) {
        host.report(*o.picture + QStringLiteral(": ") + e.message());
        return false;
    }
    host.note(QStringLiteral("Picture of %1 names written to %2").arg(checked.size()).arg(*o.picture));
    return true;
}

int run(Options o, const QLocale& locale, Streams& streams, FileNames& names)
{
    BatchHost host(streams, names);
    QString unreachable;
    if (!names.forReading(o.file, unreachable) || (o.icw && !names.forReading(*o.icw, unreachable))
        || (o.colors && !names.forReading(*o.colors, unreachable))
        || (o.output && !names.forWriting(*o.output, unreachable))) {
        host.report(unreachable);
        return ExitError;
    }
    if (o.picture) {
        // Told before the file is read, so that a long run does not end in it.
        if (!pictureFormatOf(*o.picture)) {
            host.report(*o.picture + QStringLiteral(": unknown picture format (use .png, .svg or .pdf)"));
            return ExitError;
        }
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            host.report(QStringLiteral("--picture needs the program's drawing support, which did not start"));
            return ExitError;
        }
    }
    SharedState state;
    initialiseState(state, locale);
    state.ThresholdOverride = o.over;
    // What the match window sets up when it is created.
    state.MatchForm.pMFindRefEnabled = false;
    state.MatchForm.lblMatches.clear();
    configureMatchGrid(state.MatchGrid, state.LocaleFormat);
    state.MainForm.Settings.DeleteRows = !o.keepNonMatching;

    // Typed into the box and left before anything is loaded, so no reload is asked for.
    if (o.threshold) {
        state.MainForm.edTMSThreshold = *o.threshold;
        edTMSThresholdChange(state, host);
        edTMSThresholdExit(state, host);
    }
    if (o.mode == Mode::Chromosome && !state.MainForm.Settings.OutputByChromoEnabled) {
        host.report(QStringLiteral("Output all by Chromosome is disabled below 5.0 cM (use --over)"));
        return ExitError;
    }
    if (o.mode == Mode::Name && !state.MainForm.Settings.OutputByNameEnabled) {
        host.report(QStringLiteral("Output all by Name is disabled below 5.0 cM (use --over)"));
        return ExitError;
    }
    const OutputMode mode = o.mode == Mode::Chromosome ? OutputMode::ByChromosome
                            : o.mode == Mode::Name     ? OutputMode::ByName
                                                       : OutputMode::Single;
    outputModeClick(state, host, mode, true);

    // As "&Open..." opens the chosen file, then "Do It!" processes it.
    state.CustomColors = false;
    state.LastOpenedFile = o.file;
    if (!loadSegmentFile(state, host, o.file) || host.failed())
        return ExitError;
    if (const std::optional<QString> companion = names.companionOf(o.file)) {
        state.ColorFilePath = *companion;
        state.CustomColors = true;
    }
    // Rows skipped on import are told before processing replaces the status.
    if (lastImportReport().skipped > 0)
        writeText(streams.err, state.MainForm.lblStatus + u'\n');
    if (o.icw && !applyIcw(state, host, o, mode))
        return ExitError;
    // The companion colour file is applied after processing, as --colors is, so that what it
    // holds is reported without failing the run and the file applied is named.
    std::optional<QString> companion;
    if (state.CustomColors && !o.colors)
        companion = state.ColorFilePath;
    state.CustomColors = false;
    bDoItClick(state, host);
    if (host.failed() || !state.DataProcessed)
        return ExitError;

    if (o.colors && !applyColors(state, host, *o.colors, false))
        return ExitError;
    if (companion && !applyColors(state, host, *companion, true))
        return ExitError;
    // With a picture the CSV goes only to a file named with -o, never to the terminal.
    if (o.picture && !o.output) {
        writeText(streams.err, state.MainForm.lblStatus + u'\n');
        return writeBatchPicture(state, host, o) ? ExitOk : ExitError;
    }

    const bool matchOutput = o.mode == Mode::Segment || o.mode == Mode::Chromosome || o.mode == Mode::Name;
    if (o.mode == Mode::Segment) {
        const int rows = state.tmsGrid.RowCount() - 1;
        if (*o.row < 1 || *o.row > rows) {
            host.report(
                rows > 0 ? QStringLiteral("Row %1 is outside the table (rows 1 to %2)").arg(*o.row).arg(rows)
                         : QStringLiteral("Row %1 is outside the table (it has no rows)").arg(*o.row));
            return ExitError;
        }
        state.tmsGrid.SetSelection(CellRange{0, *o.row, SegmentColumns - 1, *o.row});
    }
    std::optional<std::vector<XlsxColumn>> sheetColumns;
    if (o.xlsx)
        sheetColumns = o.mode == Mode::Table  ? segmentTableColumns(state.tmsGrid.ColumnCount())
                       : o.mode == Mode::Colors ? std::vector<XlsxColumn>{XlsxColumn::Text, XlsxColumn::Text}
                                                : matchListColumns();
    CsvSink sink(o.output, streams.out, sheetColumns, state.LocaleFormat);
    if (!sink.ok()) {
        host.report(*o.output + QStringLiteral(": ") + *sink.finish());
        return ExitError;
    }
    host.stopWhen = [&sink] { return !sink.ok(); };
    // The bulk outputs are streamed: their rows go out as they become final, so a long
    // list never has to fit in memory.
    const bool streamed = o.mode == Mode::Chromosome || o.mode == Mode::Name;
    if (streamed) {
        writeCsvStart(sink, state.MatchGrid, o.header);
        state.OnMatchRowsFinal = [&sink](SharedState& s) {
            writeCsvRows(sink, s.MatchGrid, 1, s.MatchRow);
            s.MatchRowsHandedOut += s.MatchRow;
            s.MatchRow = 0;
            s.MatchGrid.SetRowCount(1);
        };
    }
    if (matchOutput) {
        bDoItClick(state, host);
        host.stopWhen = nullptr;
        if (host.failed()) {
            sink.abandon();
            return ExitError;
        }
    }

    writeText(streams.err, state.MainForm.lblStatus + u'\n');
    if (matchOutput)
        writeText(streams.err, state.MatchForm.lblMatches.trimmed() + u'\n');

    std::optional<Grid> colors;
    if (o.mode == Mode::Colors)
        colors = colorGrid(state);
    const Grid& result = o.mode == Mode::Table ? state.tmsGrid : colors ? *colors : state.MatchGrid;
    writeCsv(sink, result, o.header, streamed, state.MatchRowsHandedOut);
    std::optional<QString> failure = sink.finish();
    if (!failure)
        failure = names.finishOutput();
    if (failure) {
        host.report((o.output ? *o.output : QStringLiteral("standard output")) + QStringLiteral(": ")
                    + *failure);
        return ExitError;
    }
    if (o.picture && !writeBatchPicture(state, host, o))
        return ExitError;
    return ExitOk;
}

} // namespace

QString usageText()
{
    return QStringLiteral(
        "usage: velt-batch [options] SEGMENT_FILE\n"
        "Opens a segment file, processes it as \"Do It!\" does and writes the result as CSV.\n"
        "  --threshold CM       cM threshold (default 5.0; text that is no number gives 5.0)\n"
        "  --keep-nonmatching   keep the segments that overlap nothing (Total \"X\")\n"
        "  --over               allow the chromosome and name outputs below 5.0 cM\n"
        "  --colors FILE        take the name colours from this colour file (.cds)\n"
        "  --output MODE        table (default), segment, chromosome, name or colors\n"
        "  --row N              with --output segment: the row (1-based) of the processed table\n"
        "  --header             write the header row first\n"
        "  --icw FILE           apply this FTDNA in-common-with list after loading (\"Apply ICW...\")\n"
        "  --parse-icw-names    with --icw: name the rows \"Last, First Middle\" from the list\n"
        "  -o FILE              write to FILE instead of standard output\n"
        "  --format FORMAT      csv (default) or xlsx: a spreadsheet with its header row\n"
        "                       (needs -o)\n"
        "  --picture FILE       draw the chromosome browser of every row into FILE (.png, .svg\n"
        "                       or .pdf); the CSV is then written only with -o\n"
        "  --names \"A;B;C\"      with --picture: draw these names (default: those the window\n"
        "                       checks first)\n"
        "  --chromosome N       with --picture: the single view of chromosome N (1-22, X)\n"
        "  -h, --help           show this text\n"
        "Exit status: 0 done, 1 usage error, 2 error (its message on standard error).\n");
}

namespace {

int runArguments(const QStringList& arguments, const QLocale& locale, Streams& streams, FileNames& names)
{
    Options options;
    if (const std::optional<QString> problem = parseArguments(arguments, options)) {
        writeText(streams.err, QStringLiteral("velt-batch: ") + *problem + u'\n' + usageText());
        return ExitUsage;
    }
    if (options.help) {
        writeText(streams.out, usageText());
        return ExitOk;
    }
    try {
        return run(options, locale, streams, names);
    } catch (const Error& e) {
        // As the window's default handler: the command ends with the error's message.
        writeText(streams.err, names.shown(e.message()) + u'\n');
        return ExitError;
    } catch (const std::exception& e) {
        writeText(streams.err, QString::fromLocal8Bit(e.what()) + u'\n');
        return ExitError;
    }
}

} // namespace

int runBatch(const QStringList& arguments, const QLocale& locale, Streams streams)
{
    FileNames names;
    return runArguments(arguments, locale, streams, names);
}

int runBatch(const QList<QByteArray>& rawArguments, const QLocale& locale, Streams streams)
{
    FileNames names;
    return runArguments(names.decode(rawArguments), locale, streams, names);
}

} // namespace velt::batch
