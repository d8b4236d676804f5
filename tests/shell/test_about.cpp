/*
 * Tests the about box, the Help menu and startup opening. TAboutBox has a fixed size and layout,
 * and clicking or double-clicking its picture swaps the rights label for the support or website
 * text, while each showing puts the rights text back. The main form's Help items are checked
 * through ScriptedDialogs, which records messages instead of showing them. The last test wraps the
 * dialogs in CommandLineOpen so that the first Open loads the named file without asking and later
 * Opens reach the real dialogs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/CommandLineOpen.h"
#include "platform/ScriptedDialogs.h"
#include "shell/About.h"
#include "shell/Main.h"

using namespace velt;

TEST(AboutBox, ShowsItsLabelsPictureAndTheRealWordSize)
{
    // With a null parent the box is its own top-level window.
    TAboutBox about(nullptr);
    EXPECT_EQ(about.windowTitle(), "About the VELT Utility");
    EXPECT_EQ(about.size(), QSize(380, 265));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(about.minimumSize(), about.maximumSize()) << "fixed size";
    EXPECT_TRUE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(about.lblName->text(), "zoZIV Ozavada");
    EXPECT_EQ(about.lblVersion->text(), "Version 4.7.2");
    // The build label follows pointer size: eight bytes means the 64-bit text.
    EXPECT_EQ(about.lblBuild->text(), sizeof(void*) == 8 ? "64-bit Version" : "32-bit Version");
    EXPECT_EQ(about.bClose->text(), "&Ok");
    EXPECT_EQ(about.imgPicture->size(), QSize(185, 140));
    ASSERT_FALSE(about.imgPicture->pixmap().isNull()) << "the icon is built into the program";
    EXPECT_EQ(about.imgPicture->pixmap().height(), 140);

    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // The rights label is checked only after showing, because showing is what puts the rights text
    // in place (see the next test).
    EXPECT_FALSE(about.lblRights->text().isEmpty());
    EXPECT_EQ(about.lblRights->text(), TAboutBox::rightsText());
    EXPECT_EQ(about.lblNotice->text(), TAboutBox::noticeText());
    // The notice runs across the window's width, below the picture.
    EXPECT_GT(about.lblNotice->width(), 300);
    // geometry().bottom() is the picture's last pixel row, so the notice may start on it but not
    // above it.
    EXPECT_GE(about.lblNotice->y(), about.imgPicture->geometry().bottom());
    // The labels stand to the right of the picture, the button at the bottom.
    EXPECT_GE(about.lblName->x(), about.imgPicture->geometry().right());
    EXPECT_GT(about.bClose->y(), about.lblNotice->geometry().bottom());
}

TEST(AboutBox, PictureClicksTellWhereHelpIsAndShowingResetsThem)
{
    TAboutBox about(nullptr);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));

    // A single click shows the support text and a double click the website text, both in the
    // rights label.
    QTest::mouseClick(about.imgPicture, Qt::LeftButton);
    EXPECT_EQ(about.lblRights->text(), TAboutBox::supportText());
    QTest::mouseDClick(about.imgPicture, Qt::LeftButton);
    EXPECT_EQ(about.lblRights->text(), TAboutBox::webSiteText());

    QTest::mouseClick(about.bClose, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    // Showing again after Close must restore the rights text, whatever the clicks left there.
    about.show();
    EXPECT_EQ(about.lblRights->text(), TAboutBox::rightsText()) << "each showing puts the notice back";
}

TEST(AboutBox, MainWindowWiresHelpAndAbout)
{
    TMainForm form(false);
    TAboutBox about(&form);
    // The about box goes in the second slot; the other windows are left null.
    form.attachWindows(nullptr, &about, nullptr, nullptr, nullptr);
    ScriptedDialogs dialogs;
    form.setDialogs(&dialogs);

    EXPECT_TRUE(form.MMHelpContents->shortcuts().contains(QKeySequence(Qt::Key_F1)));
    EXPECT_TRUE(form.MMHelpContents->shortcuts().contains(QKeySequence(Qt::Key_Help)));
    // No manual beside the test program: the user is told which file to look for.
    form.MMHelpContents->trigger();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], "See companion file "
                                         + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                         + ".pdf");

    form.MMHelpAbout->trigger();
    EXPECT_TRUE(about.isVisible());
    // The about box opens non-modal, so it does not block the main window.
    EXPECT_FALSE(about.isModal());
}

TEST(AboutBox, ProgramIconHasEverySize)
{
    const QIcon icon = programIcon();
    // Each standard size from 16 to 256 pixels must be present, not just scaled from another.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
}

TEST(DesktopStart, OpensTheFileNamedOnTheCommandLineThenAsksAsUsual)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A header in the scan format and three match rows with CRLF line ends, enough for the form to
    // load data.
    f.write("Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
            "Tess,Ann,1,100,200,10,500\r\nTess,Bob,1,150,300,12,400\r\nTess,Cy,2,100,200,8,900\r\n");
    f.close();

    TMainForm form(false);
    ScriptedDialogs real;
    // CommandLineOpen answers the first Open with path and passes everything else to the wrapped
    // dialogs.
    CommandLineOpen dialogs(real, path);
    form.setDialogs(&dialogs);
    form.MMFileOpenClick();
    EXPECT_TRUE(form.state().DataLoaded);
    EXPECT_EQ(form.state().DataFilePath, path);
    EXPECT_TRUE(real.asked.empty()) << "the named file needs no dialog";

    // The named file is used up, so the second Open is recorded as a real Open question.
    form.MMFileOpenClick(); // a later Open asks the user again
    ASSERT_EQ(real.asked.size(), 1u);
    EXPECT_EQ(real.asked[0].kind, ScriptedDialogs::Asked::Open);
}
