/*
 * Tests SafeSave and saveFileSafely: a regular file is replaced only once a save commits, a
 * SafeSave destroyed without commit leaves the old content and no temporary file, failures throw
 * Error whose message carries the system's reason, and character devices are written in place
 * instead of being replaced.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Error.h"
#include "platform/SafeSave.h"

using namespace velt;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A marker instead of an empty array, so a missing file can never pass a comparison against
    // empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Returns the message of a thrown Error, or an empty string when nothing is thrown; other
// exception types pass through.
QString failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(SafeSave, ReplacesARegularFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    saveFileSafely(path, "first");
    EXPECT_EQ(readAll(path), "first");
    {
        // Destroyed at the closing brace without commit, so this save is abandoned.
        SafeSave save(path);
        save.write("half");
        // Not committed: the old file stays and no temporary file is left behind.
    }
    EXPECT_EQ(readAll(path), "first");
    // The folder must hold only the target, showing the abandoned temporary file was removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"});
    saveFileSafely(path, "second");
    EXPECT_EQ(readAll(path), "second");
}

TEST(SafeSave, FailuresGiveTheSystemsReasonAndTouchNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    struct Case {
        QString path;
        const char* reason; // part of the message
    };
    // For the folder case the reason is empty and contains("") is always true, so only a non-empty
    // message is required.
    const Case cases[] = {
        {dir.filePath("no-such-folder/x.csv"), "No such file or directory"},
        {dir.filePath("folder"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString message = failureOf([&] { saveFileSafely(c.path, "x"); });
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << message.toStdString();
    }
    // The failed save must not have replaced or removed the directory it was aimed at.
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
}

TEST(SafeSave, DevicesAreWrittenInPlaceAndAFullDiskSaysSo)
{
    if (!QFileInfo::exists("/dev/null") || !QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/null or /dev/full here";
    // Writing to /dev/null must keep the device node, which the stat check below proves it was not
    // renamed over.
    saveFileSafely("/dev/null", "discarded");
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node must survive";

    const QString message = failureOf([] {
        SafeSave save("/dev/full");
        // 64 KiB to /dev/full; the error may come from write or commit, and both run inside the
        // lambda, so either counts.
        save.write(QByteArray(1 << 16, 'x'));
        save.commit();
    });
    EXPECT_TRUE(message.contains("No space left on device")) << message.toStdString();
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
