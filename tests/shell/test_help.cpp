/*
 * Tests how Help Contents finds the manual for a given executable path. MMHelpContentsClick looks
 * for a file named after the executable beside it, .chm first and then .pdf, and then for the .pdf
 * in installedManualFolder relative to the executable's folder. It hands the first regular file it
 * finds to the host's desktop opener. When nothing is found, or the desktop cannot open the file,
 * it shows one message instead. The last test checks that the built manual is a complete PDF of
 * several pages.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestHost.h"
#include "shell/Help.h"

using namespace velt;

namespace {

void touch(const QString& path)
{
    // Creates any missing parent folders; a failed ASSERT here returns only from this helper, not
    // from the test.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(HelpContents, OpensTheFirstManualThatExists)
{
    struct Case {
        const char* name;
        QStringList files; // relative to the temporary folder; the executable is bin/velt
        const char* opened;    // relative path handed to the desktop, or null
        const char* message;   // what the user reads, or null
        bool desktopOpens = true;
    };
    // The installed copy lies at bin/../share/velt/velt.pdf, which is why its case expects the
    // cleaned path share/velt/velt.pdf.
    const QString installed = QStringLiteral("bin/") + installedManualFolder() + QStringLiteral("/velt.pdf");
    const Case cases[] = {
        {"both beside: the .chm wins", {"bin/velt.chm", "bin/velt.pdf"}, "bin/velt.chm", nullptr},
        {"only the .pdf", {"bin/velt.pdf"}, "bin/velt.pdf", nullptr},
        {"beside beats installed", {"bin/velt.pdf", installed}, "bin/velt.pdf", nullptr},
        {"installed copy", {installed}, "share/velt/velt.pdf", nullptr},
        {"neither", {}, nullptr, "See companion file velt.pdf"},
        {"a folder named like the manual is no manual", {"bin/velt.pdf/inside"}, nullptr,
         "See companion file velt.pdf"},
        {"no viewer on the desktop", {"bin/velt.pdf"}, "bin/velt.pdf", "No program on this desktop opens ", false},
    };
    ASSERT_EQ(installedManualFolder(), "../share/velt") << "the install rules put the manual there";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const QString& f : c.files)
            touch(dir.filePath(f));
        TestHost host;
        // Setting openSucceeds to false makes the host's opener report failure, as on a desktop
        // with no viewer for the file.
        host.openSucceeds = c.desktopOpens;
        MMHelpContentsClick(dir.filePath(QStringLiteral("bin/velt")), host);

        const QStringList expectOpened =
            c.opened ? QStringList{QDir::cleanPath(dir.filePath(QString::fromLatin1(c.opened)))} : QStringList{};
        EXPECT_EQ(host.opened, expectOpened);
        const auto messages = host.scripted.messages();
        if (!c.message) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].startsWith(QString::fromLatin1(c.message))) << messages[0].toStdString();
            // When the viewer is missing, the message also names the file that could not be
            // opened.
            if (!c.desktopOpens)
                EXPECT_TRUE(messages[0].endsWith(QStringLiteral("velt.pdf")));
        }
    }
}

TEST(HelpContents, NamesTheExecutablesOwnManual)
{
    // The manual is named after whatever the executable is called.
    QTemporaryDir dir;
    TestHost host;
    // An executable named velt-dev with no files around it makes the message name velt-dev.pdf.
    MMHelpContentsClick(dir.filePath(QStringLiteral("velt-dev")), host);
    ASSERT_EQ(host.scripted.messages().size(), 1u);
    EXPECT_EQ(host.scripted.messages()[0], "See companion file velt-dev.pdf");
}

TEST(Manual, IsBuiltBesideTheProgramWithPages)
{
    QFile pdf(QStringLiteral(VELT_MANUAL_PDF));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << VELT_MANUAL_PDF;
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    // Page objects, not the page tree ("/Type /Pages").
    int pages = 0;
    // "/Type /Page" is eleven characters long, so the byte at at + 11 is 's' only for the page
    // tree "/Type /Pages", which is not counted.
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        pages += bytes.at(at + 11) != 's';
    EXPECT_GE(pages, 6) << "a manual of a few pages with screenshots";
    EXPECT_GT(bytes.size(), 50 * 1024);
}
