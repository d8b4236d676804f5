// File names that are not valid UTF-8: every file velt-batch reads or writes is reached by
// its bytes, and messages show the name with its stray bytes as \xNN.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "BatchTestSupport.h"
#include "GoldenText.h"

// The process environment, passed unchanged to posix_spawn so the spawned executable sees the same
// variables as the test.
extern char** environ;

using namespace velt::batch;
using velt::test::sameText;

namespace {

// Returns an empty array when the file cannot be opened, so a missing data file shows up as a
// failed comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Maps a short name to the reference CSV under expected/; for example, "table-header" reads
// expected/table-header.csv through batchData.
QByteArray expected(const char* name)
{
    return readAll(batchData(QStringLiteral("expected/%1.csv").arg(QLatin1String(name))));
}

// Files by their bytes, which QFile cannot name.
bool writeBytes(const QByteArray& path, const QByteArray& content)
{
    // open takes the path's raw bytes, so the name is never decoded; O_TRUNC makes a second write
    // replace the old content.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure: ok is true only when write reports every byte of content.
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close runs even after a short write, and the result is true only if both the write and the
    // close succeeded.
    return ::close(fd) == 0 && ok;
}

QByteArray readBytes(const QByteArray& path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY);
    // "<missing>" rather than empty text makes a file that was never written differ from one that
    // was written empty.
    if (fd < 0)
        return "<missing>";
    char buf[4096];
    ssize_t n;
    // Reads in 4096-byte chunks until read returns 0 at the end; a negative return also stops the
    // loop, keeping what was read so far.
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        content.append(buf, n);
    ::close(fd);
    return content;
}

QList<QByteArray> folderEntries(const QByteArray& folder)
{
    QList<QByteArray> names;
    // readdir yields each name as raw bytes; a folder that cannot be opened gives an empty list.
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                names << QByteArray(e->d_name);
        ::closedir(d);
    }
    // Sorting makes the list comparable with a fixed expected list whatever order the directory
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

// Calls runBatch in-process with byte arguments, so paths that are not valid UTF-8 reach it
// intact, and captures standard output and error in memory buffers.
BatchResult runRaw(const QList<QByteArray>& arguments)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    BatchResult r;
    // The locale is fixed so the result does not depend on the machine's regional settings.
    r.code = runBatch(arguments, QLocale(QLocale::English, QLocale::UnitedStates), {out, err, false});
    r.out = out.data();
    r.err = err.data();
    return r;
}

// Each test gets a fresh temporary folder holding small.csv's content under a name that is not
// valid UTF-8.
class BatchNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder as bytes with a trailing slash, so byte names can be appended directly.
        folder = QFile::encodeName(dir.path()) + '/';
        // "caf\xE9" is Latin-1, "\xFF" never occurs in UTF-8.
        segments = folder + "caf\xE9 \xFF.csv";
        ASSERT_TRUE(writeBytes(segments, readAll(batchData(QStringLiteral("small.csv")))));
    }
    // QTemporaryDir removes its files by decoded names, which miss these.
    void TearDown() override
    {
        // gtest calls TearDown before the fixture's destructor runs, so every entry is unlinked by
        // its bytes before QTemporaryDir cleans up.
        for (const QByteArray& name : folderEntries(folder))
            ::unlink((folder + name).constData());
    }
    // The name as messages print it; the caller writes the escape as literal text, so
    // shown("gone\\xFF.csv") is the folder path followed by "/gone\xFF.csv" with a real backslash.
    QString shown(const char* name) const { return dir.path() + u'/' + QLatin1String(name); }

    QTemporaryDir dir;
    QByteArray folder;
    QByteArray segments;
};

TEST_F(BatchNames, InputsAreReadByTheirBytes)
{
    // The input file named directly on the command line.
    const BatchResult table = runRaw({"--header", segments});
    EXPECT_EQ(table.code, ExitOk) << table.err.toStdString();
    EXPECT_TRUE(sameText(table.out, expected("table-header")));

    const QByteArray colours = folder + "\xC3(colours).cds";
    ASSERT_TRUE(writeBytes(colours, readAll(batchData(QStringLiteral("colours.cds")))));
    // A --colors file whose own name is not valid UTF-8.
    const BatchResult fromFile = runRaw({"--output", "colors", "--colors", colours, segments});
    EXPECT_EQ(fromFile.code, ExitOk) << fromFile.err.toStdString();
    EXPECT_TRUE(sameText(fromFile.out, expected("colors-file")));
    EXPECT_EQ(fromFile.err, (QStringLiteral("Colors from ") + shown("\\xC3(colours).cds") + QStringLiteral("\n5 records\n")).toUtf8());

    // The companion colour file beside the input, found by the input's bytes.
    const QByteArray companion = folder + "comp\xE9.csv";
    ASSERT_TRUE(writeBytes(companion, readAll(batchData(QStringLiteral("companion.csv")))));
    // The .cds file shares the companion input's stem bytes; with no --colors option, the run must
    // find it from the input's name.
    ASSERT_TRUE(writeBytes(folder + "comp\xE9.cds", readAll(batchData(QStringLiteral("companion.cds")))));
    const BatchResult beside = runRaw({"--output", "colors", companion});
    EXPECT_EQ(beside.code, ExitOk) << beside.err.toStdString();
    EXPECT_TRUE(sameText(beside.out, expected("colors-companion")));
    EXPECT_EQ(beside.err, (QStringLiteral("Colors from ") + shown("comp\\xE9.cds") + QStringLiteral("\n5 records\n")).toUtf8());

    // The list and the segment file it re-reads, both by their bytes.
    const QByteArray icwSegments = folder + "seg\x80.csv";
    const QByteArray list = folder + "icw\x80.csv";
    ASSERT_TRUE(writeBytes(icwSegments, readAll(batchData(QStringLiteral("../icw/segments-older.csv")))));
    ASSERT_TRUE(writeBytes(list, readAll(batchData(QStringLiteral("../icw/icw-older.csv")))));
    // The --icw list and the segment file are both given by their bytes.
    const BatchResult icw = runRaw({"--icw", list, "--header", icwSegments});
    EXPECT_EQ(icw.code, ExitOk) << icw.err.toStdString();
    EXPECT_TRUE(sameText(icw.out, expected("icw-table")));
}

TEST_F(BatchNames, OutputIsWrittenUnderItsBytesAndReplacesTheOldFile)
{
    const QByteArray target = folder + "out\xE9.csv";
    // With -o, the table goes to the file and standard output stays empty.
    const BatchResult first = runRaw({"--header", "-o", target, segments});
    ASSERT_EQ(first.code, ExitOk) << first.err.toStdString();
    EXPECT_TRUE(first.out.isEmpty());
    EXPECT_TRUE(sameText(readBytes(target), expected("table-header")));

    // Setting the mode to 0600 first lets the test see that the replacement keeps it rather than
    // the 0644 a fresh file would get.
    ASSERT_EQ(::chmod(target.constData(), 0600), 0);
    const BatchResult second = runRaw({"-o", target, segments});
    ASSERT_EQ(second.code, ExitOk) << second.err.toStdString();
    EXPECT_TRUE(sameText(readBytes(target), expected("table")));
    struct stat st {};
    ASSERT_EQ(::stat(target.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the replaced file keeps its permissions";
    // No temporary file is left beside it.
    EXPECT_EQ(folderEntries(folder), (QList<QByteArray>{"caf\xE9 \xFF.csv", "out\xE9.csv"}));

    // A failed run leaves the old file as it was.
    const BatchResult failed = runRaw({"--output", "segment", "--row", "99", "-o", target, segments});
    // This run must fail; the target still holds the second run's table, and the folder keeps
    // exactly two entries.
    EXPECT_EQ(failed.code, ExitError);
    EXPECT_TRUE(sameText(readBytes(target), expected("table")));
    EXPECT_EQ(folderEntries(folder).size(), 2);
}

TEST_F(BatchNames, MessagesShowTheNameReadably)
{
    // Each case pairs raw arguments with the exact standard error text: a missing input, a missing
    // --icw list, and output into a missing folder.
    const struct {
        QList<QByteArray> args;
        QString message;
    } cases[] = {
        {{folder + "gone\xFF.csv"}, shown("gone\\xFF.csv") + QStringLiteral(": No such file or directory\n")},
        {{"--icw", folder + "gone\xFF.csv", segments}, shown("gone\\xFF.csv") + QStringLiteral(": No such file or directory\n")},
        {{"-o", folder + "no\xFF/out.csv", segments}, shown("no\\xFF/out.csv") + QStringLiteral(": No such file or directory\n")},
    };
    for (const auto& c : cases) {
        const BatchResult r = runRaw(c.args);
        EXPECT_EQ(r.code, ExitError);
        // The whole message is compared, so the escaped name must appear exactly as shown builds
        // it.
        EXPECT_EQ(QString::fromUtf8(r.err), c.message);
    }
    // An invalid segment file names itself readably too.
    const QByteArray invalid = folder + "bad\xE9.csv";
    // Content whose lines are not segment rows.
    ASSERT_TRUE(writeBytes(invalid, "no,segments\r\nhere,at all\r\n"));
    const BatchResult r = runRaw({invalid});
    EXPECT_EQ(r.code, ExitError);
    // The message must not name the file by a /proc/ path.
    EXPECT_FALSE(r.err.contains("/proc/")) << r.err.toStdString();
}

// The executable hands main()'s bytes over undecoded (QProcess would encode the argument
// from a QString, which cannot hold these bytes).
TEST_F(BatchNames, ExecutableOpensTheFileByItsBytes)
{
    // The child's standard output is redirected by a file action to a file in the folder, opened
    // by its bytes.
    const QByteArray outPath = folder + "stdout";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QByteArray exe(VELT_BATCH_EXE);
    QByteArray header("--header");
    // argv points into the QByteArray buffers, which stay alive until posix_spawn returns; exec
    // requires the closing nullptr.
    char* argv[] = {exe.data(), header.data(), segments.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.constData(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // waitpid blocks until the child ends; WIFEXITED rules out death by a signal before the exit
    // code is checked.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(sameText(readBytes(outPath), expected("table-header")));
}

} // namespace
