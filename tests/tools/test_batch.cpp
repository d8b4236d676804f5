/*
 * Runs the batch tool in process through runInProcess, and twice as a separate executable, then
 * checks its exit code, standard output and standard error. Golden cases compare the CSV with
 * files under the data folder's expected directory via sameText, and each must start with the
 * byte-order mark and end with CRLF. Error cases check the code and message, that usage text
 * appears for usage errors alone, and that nothing is written. Other tests cover bad colour files,
 * a full device, the ICW mismatch question, the --row and --threshold limits, the locale taken
 * from the environment, offscreen drawing and skipped import rows.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "BatchTestSupport.h"
#include "GoldenText.h"

using namespace velt::batch;
using velt::test::sameText;

namespace {

// "@name" stands for a file of tests/data/batch.
QStringList resolve(QStringList args)
{
    // Only arguments starting with @ are rewritten; a name with ../ steps out of the batch folder,
    // as the ICW cases do.
    for (QString& a : args)
        if (a.startsWith(u'@'))
            a = batchData(a.mid(1));
    return args;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unopenable file yields a marker naming the path instead of an empty array, so a
    // comparison fails with the path in view rather than quietly matching an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing: ") + path.toUtf8() + '>';
}

// status is compared with the whole of standard error once each @ becomes the data folder path;
// language picks German (Germany) or English (US); toFile adds -o so the CSV goes to a file and
// standard output must stay empty.
struct GoldenCase {
    const char* name; // expected/<name>.csv
    QStringList args;
    const char* status; // standard error
    QLocale::Language language = QLocale::English;
    bool toFile = false;
};

// Set VELT_REGENERATE=1 to rewrite the expected files from the current output (then review
// the difference before committing it).
TEST(Batch, OutputsMatchExpectedFiles)
{
    // The first two cases share the table file: a --threshold value that does not read as a number
    // leaves the output unchanged. With --keep-nonmatching the status counts matches and records
    // separately.
    const GoldenCase cases[] = {
        {"table", {"@small.csv"}, "5 records\n"},
        {"table", {"--threshold", "abc", "@small.csv"}, "5 records\n"},
        {"table-header", {"--header", "@small.csv"}, "5 records\n", QLocale::English, true},
        {"table-keep", {"--keep-nonmatching", "--header", "@small.csv"}, "5 matches for 8 records\n"},
        {"table-threshold-6.5", {"--threshold", "6.5", "--header", "@small.csv"}, "2 records\n"},
        {"table-decimal-comma", {"--header", "@decimal-comma.csv"}, "3 records\n", QLocale::German},
        {"segment-row4", {"--output", "segment", "--row", "4", "--header", "@small.csv"}, "5 records\nFox, Al\n"},
        {"segment-no-overlap",
         {"--keep-nonmatching", "--output", "segment", "--row", "3", "--header", "@small.csv"},
         "5 matches for 8 records\nDee\n"},
        {"chromosome", {"--output", "chromosome", "--header", "@small.csv"}, "5 records\n13 rows\n",
         QLocale::English, true},
        {"chromosome-4.5-over", {"--threshold", "4.5", "--over", "--output", "chromosome", "@small.csv"},
         "7 records\n17 rows\n"},
        {"chromosome-decimal-comma", {"--output", "chromosome", "@decimal-comma.csv"}, "3 records\n7 rows\n",
         QLocale::German},
        {"name", {"--output", "name", "--header", "@small.csv"}, "5 records\n15 rows\n"},
        {"name-keep", {"--keep-nonmatching", "--output", "name", "@small.csv"}, "5 matches for 8 records\n16 rows\n"},
        {"colors", {"--output", "colors", "--header", "@small.csv"}, "5 records\n"},
        {"colors-file", {"--output", "colors", "--colors", "@colours.cds", "@small.csv"},
         "Colors from @colours.cds\n5 records\n"},
        {"colors-companion", {"--output", "colors", "@companion.csv"}, "Colors from @companion.cds\n5 records\n"},
        {"table-german-from-points", {"--header", "@small.csv"}, "5 records\n", QLocale::German},
        {"icw-table", {"--icw", "@../icw/icw-older.csv", "--header", "@../icw/segments-older.csv"}, "2 records\n"},
        {"icw-parsed-keep",
         {"--icw", "@../icw/icw-older.csv", "--parse-icw-names", "--keep-nonmatching", "--header",
          "@../icw/segments-older.csv"},
         "2 matches for 4 records\n"},
        {"icw-2023-table-german",
         {"--icw", "@../icw/icw-2023.csv", "--keep-nonmatching", "--header", "@../icw/segments-2023.csv"},
         "0 matches for 3 records\n", QLocale::German},
        {"icw-chromosome", {"--icw", "@../icw/icw-older.csv", "--output", "chromosome", "@../icw/segments-older.csv"},
         "2 records\n4 rows\n"},
    };
    // With VELT_REGENERATE=1 each case writes its output as the new expected file and skips every
    // check, so such a run always passes.
    const bool regenerate = qEnvironmentVariableIntValue("VELT_REGENERATE") == 1;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QStringList args = resolve(c.args);
        // Each case gets a file named after it in the temporary folder; it is used only when
        // toFile adds -o.
        const QString target = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".out"));
        if (c.toFile)
            args << QStringLiteral("-o") << target;
        // The locale is passed in directly, Germany for German and the United States for any other
        // language, instead of coming from the environment.
        const BatchResult r = runInProcess(args, QLocale(c.language, c.language == QLocale::German
                                                                         ? QLocale::Germany
                                                                         : QLocale::UnitedStates));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // batchData with an empty name gives the folder path that replaces each @, so colour-file
        // messages compare against the full paths the tool prints.
        EXPECT_EQ(r.err, QString::fromUtf8(c.status).replace(u'@', batchData(QString())).toUtf8());
        const QByteArray written = c.toFile ? readAll(target) : r.out;
        if (c.toFile)
            EXPECT_TRUE(r.out.isEmpty());
        const QString expectedPath = batchData(QStringLiteral("expected/%1.csv").arg(QLatin1String(c.name)));
        if (regenerate) {
            QFile f(expectedPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(written);
            continue;
        }
        // sameText reports the first differing line; the raw bytes are then checked for the
        // byte-order mark at the start and CRLF at the end.
        EXPECT_TRUE(sameText(written, readAll(expectedPath))) << expectedPath.toStdString();
        EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(written.endsWith("\r\n"));
    }
}

// A failed comparison names the first differing line, escaped, not two byte arrays.
TEST(Batch, GoldenComparisonNamesTheFirstDifferingLine)
{
    const QByteArray expected = "\xEF\xBB\xBFName,cM\r\nAnn,7.5\r\nBob,8.0\r\n";
    EXPECT_TRUE(sameText(expected, expected));
    const std::string changed = sameText("\xEF\xBB\xBFName,cM\r\nAnn,7.5\nBob,8.0\r\n", expected).message();
    EXPECT_NE(changed.find("line 2 (3 lines written, 3 expected)"), std::string::npos) << changed;
    EXPECT_NE(changed.find("written:  \"Ann,7.5\\n\""), std::string::npos) << changed;
    EXPECT_NE(changed.find("expected: \"Ann,7.5\\r\\n\""), std::string::npos) << changed;
    // A text that stops after the header is reported at the first line it lacks, with the line
    // counts of both sides.
    const std::string shorter = sameText("\xEF\xBB\xBFName,cM\r\n", expected).message();
    EXPECT_NE(shorter.find("line 2 (1 lines written, 3 expected)"), std::string::npos) << shorter;
    EXPECT_NE(shorter.find("written text ends"), std::string::npos) << shorter;
}

// A processed table without rows still gives a well-formed output: the byte-order mark
// and a line break (and the header line when asked for).
TEST(Batch, EmptyResultStillEndsWithLineBreak)
{
    // A threshold of 100 removes every row of small.csv, so only the byte-order mark and one CRLF
    // are written and the status says 0 records.
    const BatchResult plain = runInProcess(resolve({"--threshold", "100", "@small.csv"}));
    ASSERT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out, QByteArray("\xEF\xBB\xBF\r\n"));
    EXPECT_EQ(plain.err, QByteArray("0 records\n"));

    // With --header the line break is the one ending the header, and no empty line follows it.
    const BatchResult header = runInProcess(resolve({"--threshold", "100", "--header", "@small.csv"}));
    ASSERT_EQ(header.code, 0);
    EXPECT_EQ(header.out, QByteArray("\xEF\xBB\xBFName,Chr,Start Loc,End Loc,cM,SNPs,Total\r\n"));
}

// message only has to be contained in standard error, since the usage text may come with it.
struct ErrorCase {
    QStringList args;
    int code;
    const char* message; // contained in standard error
};

TEST(Batch, ErrorsExitWithStatusAndMessageAndWriteNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("never.csv"));
    // A segment file with a Profile Name column is written here to be refused when paired with an
    // ICW list.
    const QString profile = dir.filePath(QStringLiteral("profile.csv"));
    {
        QFile f(profile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Profile Name,Match Name,Chromosome,Start,End,cM,SNPs\nT,Ann,1,1,2,5,1\nT,Bob,1,1,2,5,1\nT,Cy,1,1,2,5,1\n");
    }
    // ExitUsage cases fail on the arguments alone, ExitError ones on file contents, limits or the
    // output path. Chromosome and name output below 5.0 need --over; --row is counted from 1 and
    // bounded by the rows left after filtering.
    const ErrorCase cases[] = {
        {{"--parse-icw-names", "@small.csv"}, ExitUsage, "--parse-icw-names goes with --icw"},
        {{"--icw", "@../icw/segments-older.csv", "@../icw/segments-older.csv"}, ExitError, "Invalid ICW file"},
        {{"--icw", "@../icw/icw-older.csv", profile}, ExitError, "not in an FTDNA layout"},
        {{"--icw", "@missing.csv", "@small.csv"}, ExitError, "missing.csv: No such file or directory"},
        {{"--icw", "@empty.csv", "@small.csv"}, ExitError, "File is empty"},
        {{}, ExitUsage, "no segment file given"},
        {{"--bogus", "@small.csv"}, ExitUsage, "unknown option '--bogus'"},
        {{"--output", "pie", "@small.csv"}, ExitUsage, "unknown output mode 'pie'"},
        {{"--output", "segment", "--row", "two", "@small.csv"}, ExitUsage, "--row needs a whole number"},
        {{"--row", "2", "@small.csv"}, ExitUsage, "--row goes with --output segment"},
        {{"@small.csv", "@companion.csv"}, ExitUsage, "only one segment file"},
        {{"@small.csv", "--threshold"}, ExitUsage, "--threshold needs a value"},
        {{"@invalid.csv"}, ExitError, "Invalid data file"},
        {{"@empty.csv"}, ExitError, "File is empty"},
        {{"@missing.csv"}, ExitError, "No such file or directory"},
        {{"--threshold", "4.5", "--output", "chromosome", "@small.csv"}, ExitError,
         "Output all by Chromosome is disabled below 5.0 cM (use --over)"},
        {{"--threshold", "4.99", "--output", "name", "@small.csv"}, ExitError,
         "Output all by Name is disabled below 5.0 cM (use --over)"},
        {{"--output", "segment", "@small.csv"}, ExitUsage, "--row N"},
        {{"--output", "segment", "--row", "0", "@small.csv"}, ExitError, "Row 0 is outside the table (rows 1 to 5)"},
        {{"--output", "segment", "--row", "6", "@small.csv"}, ExitError, "Row 6 is outside the table (rows 1 to 5)"},
        {{"--threshold", "100", "--output", "segment", "--row", "1", "@small.csv"}, ExitError,
         "Row 1 is outside the table (it has no rows)"},
        {{"--colors", "@missing.cds", "@small.csv"}, ExitError, "missing.cds: No such file or directory"},
        {{"-o", dir.filePath(QStringLiteral("no-such-folder/x.csv")), "@small.csv"}, ExitError, "x.csv: "},
        {{"-o", target, "--output", "segment", "--row", "9", "@small.csv"}, ExitError, "outside the table"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const BatchResult r = runInProcess(resolve(c.args));
        // Every case must exit with exactly its listed code.
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // The usage text appears exactly when the code is ExitUsage.
        EXPECT_EQ(r.err.contains("usage: velt-batch"), c.code == ExitUsage);
        // No case may write to standard output, not even partly.
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The last case gives -o with a row outside the table; the target must not exist afterwards.
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A colour text that does not convert keeps the name's generated colour, as in the windows:
// the run goes on and standard error names the file, the name and the text. The same holds
// for a companion colour file beside the segment file.
TEST(Batch, ColorFileWithBadColourIsReportedAndTheRunGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // small.csv and the bad colour file, renamed small.cds, are placed side by side so the second
    // case picks up the colours as a companion without --colors.
    const QString segments = dir.filePath(QStringLiteral("small.csv"));
    const QString companion = dir.filePath(QStringLiteral("small.cds"));
    ASSERT_TRUE(QFile::copy(batchData(QStringLiteral("small.csv")), segments));
    ASSERT_TRUE(QFile::copy(batchData(QStringLiteral("bad-colour.cds")), companion));
    // This reference run uses small.csv with no --colors option; both bad-colour runs must
    // reproduce its output byte for byte.
    const BatchResult generated = runInProcess(resolve({"--output", "colors", "@small.csv"}));
    ASSERT_EQ(generated.code, ExitOk);

    const struct {
        QStringList args;
        QString file;
    } cases[] = {
        {resolve({"--output", "colors", "--colors", "@bad-colour.cds", "@small.csv"}), batchData(QStringLiteral("bad-colour.cds"))},
        {{"--output", "colors", segments}, companion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const BatchResult r = runInProcess(c.args);
        EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
        const QString err = QString::fromUtf8(r.err);
        // The message names the colour file, the name Ann and the text that failed to convert; the
        // status also names the file the colours came from.
        EXPECT_TRUE(err.contains(c.file + QStringLiteral(": Color of \"Ann\": 'not-a-colour'"))) << r.err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("Colors from ") + c.file)) << r.err.toStdString();
        EXPECT_EQ(r.out, generated.out);
    }
}

// A streamed output whose writes fail (a full disk) stops at the first failed write and
// says why, instead of computing rows nobody can receive.
TEST(Batch, StreamedOutputStopsAtTheFirstFailedWrite)
{
    // Every write to /dev/full fails for lack of space; where the device is missing the test is
    // skipped.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    // Only the chromosome and name modes are checked here.
    for (const char* mode : {"chromosome", "name"}) {
        SCOPED_TRACE(mode);
        const BatchResult r = runInProcess(resolve({"--output", mode, "-o", "/dev/full", "@small.csv"}));
        EXPECT_EQ(r.code, ExitError);
        EXPECT_TRUE(r.err.contains("(output stopped)")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("/dev/full: No space left on device")) << r.err.toStdString();
    }
}

// A list longer than the segment file: the question is answered Yes, and says so.
TEST(Batch, IcwMismatchQuestionIsAnsweredYesOnStandardError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("long.csv"));
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Full Name,First Name,Middle Name,Last Name,Match Date,Relationship Range,Shared DNA,"
                "Longest Block,Linked Relationship\n");
        for (int i = 0; i < 8; ++i)
            f.write("Mary Jones,Mary,,Jones,3/27/2023,r,120,30,\n");
    }
    // Eight identical rows make the list longer than the segment file, which brings up the
    // mismatch question.
    const BatchResult r = runInProcess({"--icw", list, batchData("../icw/segments-older.csv")});
    EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
    // The answered question comes before the record count, and the run still ends with ExitOk.
    EXPECT_EQ(r.err, QByteArray("Possible data file mismatch; proceed? Yes\n16 records\n"));
}

// Both sides of the row limit and of the threshold box's 5.0 limit.
TEST(Batch, LimitsAcceptTheirLastValidValue)
{
    // Rows 1 and 5 are the first and last of small.csv's five records, and a threshold of exactly
    // 5 allows name output without --over, unlike 4.99 among the error cases.
    EXPECT_EQ(runInProcess(resolve({"--output", "segment", "--row", "1", "@small.csv"})).code, ExitOk);
    EXPECT_EQ(runInProcess(resolve({"--output", "segment", "--row", "5", "@small.csv"})).code, ExitOk);
    EXPECT_EQ(runInProcess(resolve({"--threshold", "5", "--output", "name", "@small.csv"})).code, ExitOk);
}

// The executable: the locale comes from the environment, the CSV goes to standard output
// unchanged, the status to standard error; a usage error exits with 1.
TEST(Batch, ExecutableReadsLocaleFromEnvironment)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL names a German UTF-8 locale, so decimal-comma.csv must give the same output as the
    // in-process German case.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELT_BATCH_EXE), {QStringLiteral("--header"), batchData(QStringLiteral("decimal-comma.csv"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(sameText(p.readAllStandardOutput(), readAll(batchData(QStringLiteral("expected/table-decimal-comma.csv")))));
    EXPECT_EQ(p.readAllStandardError(), QByteArray("3 records\n"));

    // The same QProcess is started again for the usage run once the first has finished.
    p.start(QStringLiteral(VELT_BATCH_EXE), {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("usage: velt-batch"));
}

// Without a display and without QT_QPA_PLATFORM the program draws offscreen by itself.
TEST(Batch, ExecutableDrawsPicturesWithoutADisplay)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("all.png"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these variables leaves the program without a display or a chosen platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    p.setProcessEnvironment(env);
    // --picture writes the PNG to the given path, so standard output must stay empty.
    p.start(QStringLiteral(VELT_BATCH_EXE), {QStringLiteral("--picture"), png, batchData(QStringLiteral("small.csv"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    // The PNG header's width and height, big-endian after "IHDR".
    const QByteArray bytes = readAll(png);
    // 24 bytes cover the 8-byte signature, the IHDR chunk's length and type, and its width and
    // height fields at offsets 16 and 20.
    ASSERT_GE(bytes.size(), 24);
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    const auto be32 = [&](int at) {
        return (uchar(bytes[at]) << 24) | (uchar(bytes[at + 1]) << 16) | (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 1300);
    EXPECT_EQ(be32(20), 1540);
}

} // namespace

TEST(Batch, RowsSkippedOnImportAreToldBeforeTheProcessingStatus)
{
    // The file in the sources data folder has a row that import skips; the skip is reported on the
    // first status line with the record count.
    const BatchResult r = runInProcess(resolve({"--keep-nonmatching", "@../sources/23andme-comparison.dat"}));
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.startsWith("3 records, 1 skipped\n")) << r.err.constData();
    // Standard error holds exactly two lines: the import line and one more.
    EXPECT_EQ(r.err.count('\n'), 2) << "then the status of processing";
}
