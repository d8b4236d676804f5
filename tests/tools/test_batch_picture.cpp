/*
 * Runs velt-batch in process with --picture from small.csv. It checks that PNG, SVG and PDF files
 * are written, recognised by their opening bytes. It checks that unknown extensions, names and
 * chromosomes are refused with a message and no file. It also checks that a picture run writes its
 * CSV only to an -o file, never to standard output, and that a single-name SVG holds only that
 * name.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "BatchTestSupport.h"

using namespace velt::batch;

namespace {

// Empty when the file cannot be opened, so a startsWith check on a file that was never written
// fails.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// small.csv: Ann, Bob and Dee on chromosome 1, Cy on 2 (below the threshold), and more.
TEST(BatchPicture, WritesEachFormatAndRefusesUnknownExtensionsAndNames)
{
    QTemporaryDir dir;
    const QString small = batchData(QStringLiteral("small.csv"));
    struct Case {
        const char* name;
        QStringList args; // the picture's file name first
        int code;
        const char* start;   // of the file written; null: none written
        const char* message; // on standard error
    } cases[] = {
        {"browser as PNG", {"all.png"}, 0, "\x89PNG", "Picture of 4 names written to"},
        {"single view of X as SVG", {"x.svg", "--chromosome", "x"}, 0, "<?xml", "Picture of"},
        {"listed names as PDF, case ignored", {"ab.pdf", "--names", " ann ;BOB"}, 0, "%PDF", "Picture of 2 names"},
        {"unknown extension", {"all.jpg"}, 2, nullptr, "all.jpg: unknown picture format (use .png, .svg or .pdf)"},
        {"unknown name", {"nobody.png", "--names", "Ann;Nobody"}, 2, nullptr, "--names: \"Nobody\" is not a name of the table"},
        {"no such chromosome", {"y.png", "--chromosome", "Y"}, 1, nullptr, "--chromosome needs 1 to 22, X or 23, not 'Y'"},
        {"names without a picture", {"", "--names", "Ann"}, 1, nullptr, "--names and --chromosome go with --picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = c.args;
        // The first element is the picture name; an empty name means no --picture option, and the
        // path "none.png" is then only checked to be absent.
        const QString name = args.takeFirst();
        const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("none.png") : name);
        if (!name.isEmpty())
            args = QStringList{QStringLiteral("--picture"), path} + args;
        const BatchResult r = runInProcess(args << small);
        // Expected exit codes differ by case: 0 on success, 2 for a bad extension or name, and 1
        // for a bad chromosome or an option without --picture.
        EXPECT_EQ(r.code, c.code) << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << "no CSV on standard output with a picture";
        // When a start is given, the written file must begin with that format's signature;
        // otherwise nothing may exist at the path.
        if (c.start)
            EXPECT_TRUE(readFile(path).startsWith(c.start));
        else
            EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(BatchPicture, DrawsWhatTheWindowChecksAndWritesTheCsvOnlyToAFile)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("all.png"));
    const QString svg = dir.filePath(QStringLiteral("one.svg"));
    const QString csv = dir.filePath(QStringLiteral("table.csv"));
    const BatchResult r =
        runInProcess({"--picture", png, "-o", csv, batchData(QStringLiteral("small.csv"))});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    EXPECT_FALSE(readFile(csv).isEmpty());
    QImage image;
    ASSERT_TRUE(image.load(png));
    // The PNG of all names must have exactly these pixel dimensions.
    EXPECT_EQ(image.size(), QSize(1300, 1540));

    // Only the name listed is drawn and named in the legend.
    ASSERT_EQ(runInProcess({"--picture", svg, "--names", "Bob", "--chromosome", "1", batchData(QStringLiteral("small.csv"))}).code, 0);
    // The SVG is read as bytes; ">Bob<" matches Bob as an element's text content.
    const QByteArray text = readFile(svg);
    EXPECT_TRUE(text.contains(">Bob<"));
    EXPECT_FALSE(text.contains(">Ann<"));
    EXPECT_TRUE(text.contains("Chromosome 1 – small.csv"));
}
