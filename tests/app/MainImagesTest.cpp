/*
 * Checks that picture indexes lead to real, distinct icons and that the controls follow when their
 * index property changes. The first case needs no windows and asks the image functions directly;
 * the others run on the program's windows, set an index or call a chat handler, and compare the
 * icon then shown with MainImage of the expected index. Comparison goes through Picture, which
 * renders both icons at one size and in one format.
 */
#include "app/AppWindowsFixture.h"
#include "app/MainImages.h"
#include "chat/ui/ChatDesk.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/TrayIcon.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Compared at the size of the status panes, the smallest place a picture is shown.
QImage Picture(const QIcon& icon) {
    // QImage treats images of different formats as unequal, so both sides are brought to the same
    // one before their pixels are compared.
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

using MainImagesTest = AppWindowsFixture;

}  // namespace

TEST(MainImageList, EveryIndexTheWindowUsesHasItsOwnPicture) {
    // These 14 indexes and the 22 from 43 to 64 make 36 pictures, each compared with those before
    // it. An index added here must therefore have a picture that still differs at 16 by 16 pixels.
    QList<int> used = {0, 1, 2, 20, 21, 22, 24, 25, 26, 27, 28, 33, 38, 40};
    // The airline web-shop tabs, signed in and signed out.
    for (int index = 43; index <= 64; ++index) used << index;
    QList<QImage> seen;
    for (int index : used) {
        SCOPED_TRACE(index);
        const QIcon icon = MainImage(index);
        ASSERT_FALSE(icon.isNull());
        // value(0) gives an invalid size when the icon has none, so an empty icon fails the check
        // instead of reading past the list.
        EXPECT_EQ(icon.availableSizes().value(0), QSize(24, 24));
        EXPECT_FALSE(seen.contains(Picture(icon)));
        seen << Picture(icon);
    }
    for (const char* name :
         {"login", "logout", "refresh", "back", "forward", "ticket", "delivery", "idcard"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ToolImage(name).isNull());
    }
    // Index 3 lies between used ones but has no picture. Such an index, a negative one or an
    // unknown name gives a null icon.
    EXPECT_TRUE(MainImage(3).isNull());
    EXPECT_TRUE(MainImage(-1).isNull());
    EXPECT_TRUE(ToolImage("nothing").isNull());
}

TEST_F(MainImagesTest, ControlsShowThePictureOfTheirImageIndex) {
    // At start: signed out everywhere, the availability mode of the settings.
    EXPECT_EQ(Picture(DeskPart<QToolButton>("btnMsg")->icon()), Picture(MainImage(2)));
    EXPECT_EQ(Picture(DeskPart<QToolButton>("btnPhone")->icon()), Picture(MainImage(26)));
    EXPECT_EQ(Picture(DeskPart<QToolButton>("btnLock")->icon()), Picture(MainImage(27)));
    // The mode is added to 20, so modes 0, 1 and 2 show pictures 20, 21 and 22.
    EXPECT_EQ(Picture(DeskPart<QToolButton>("btnAVMode")->icon()), Picture(MainImage(20 + Setting.ENCODE)));
    EXPECT_EQ(Picture(DeskPart<TTrayIcon>("TrayIcon")->icon()), Picture(MainImage(20 + Setting.ENCODE)));
    EXPECT_EQ(Picture(DeskPart<TTrayIcon>("trayIconPhone")->icon()), Picture(MainImage(26)));
    EXPECT_FALSE(DeskPart<QToolButton>("btnLogin")->icon().isNull());
    EXPECT_FALSE(DeskPart<QToolButton>("btnIDCard")->icon().isNull());

    // The handlers set indexes; the pictures follow.
    const struct {
        QObject* Target;
        // The two tray icons listen to different properties: TrayIcon to iconIndex, trayIconPhone
        // to imageIndex.
        const char* Property;
        int Index;
        // A function and not a stored icon, because the icon has to be read after the property was
        // set.
        std::function<QIcon()> Shown;
    } cases[] = {
        {DeskPart<QToolButton>("btnAVMode"), "imageIndex", 22,
         [] { return DeskPart<QToolButton>("btnAVMode")->icon(); }},
        {DeskPart<TTrayIcon>("TrayIcon"), "iconIndex", 21,
         [] { return DeskPart<TTrayIcon>("TrayIcon")->icon(); }},
        {DeskPart<QToolButton>("btnMsg"), "imageIndex", 33,
         [] { return DeskPart<QToolButton>("btnMsg")->icon(); }},
        {DeskPart<QToolButton>("btnLock"), "imageIndex", 28,
         [] { return DeskPart<QToolButton>("btnLock")->icon(); }},
        {DeskPart<TTrayIcon>("trayIconPhone"), "imageIndex", 40,
         [] { return DeskPart<TTrayIcon>("trayIconPhone")->icon(); }},
        {DeskPart<TTrayIcon>("trayIconPhone"), "imageIndex", 24,
         [] { return DeskPart<TTrayIcon>("trayIconPhone")->icon(); }},
        {DeskPart<QWidget>("tabChat"), "imageIndex", 38,
         [] {
             // The page widget takes the index, but the picture appears on its tab, so it is
             // looked up by the page's position.
             return DeskPart<QTabWidget>("pgcMain")->tabIcon(
                 DeskPart<QTabWidget>("pgcMain")->indexOf(DeskPart<QWidget>("tabChat")));
         }},
        {DeskPart<QLabel>("stbLock"), "imageIndex", 28,
         [] { return QIcon(DeskPart<QLabel>("stbLock")->findChild<QLabel*>("stbLockImage")->pixmap()); }},
    };
    // The order of the rows counts: trayIconPhone goes to 40 and then to 24, and 24 is the picture
    // expected after the invalid index below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        c.Target->setProperty(c.Property, c.Index);
        EXPECT_EQ(Picture(c.Shown()), Picture(MainImage(c.Index)));
    }
    // A tray icon keeps its last picture for an index without one; a tab loses its icon.
    DeskPart<TTrayIcon>("trayIconPhone")->setProperty("imageIndex", 99);
    EXPECT_EQ(Picture(DeskPart<TTrayIcon>("trayIconPhone")->icon()), Picture(MainImage(24)));
    // The tab showed 38 after the loop, so a null icon now means it was really taken away.
    DeskPart<QWidget>("tabChat")->setProperty("imageIndex", -1);
    EXPECT_TRUE(DeskPart<QTabWidget>("pgcMain")
                    ->tabIcon(DeskPart<QTabWidget>("pgcMain")->indexOf(DeskPart<QWidget>("tabChat")))
                    .isNull());
}

TEST_F(MainImagesTest, AMessageMarksTheMessagingTabAndReadingItClearsTheMark) {
    // An incoming message puts 38 on the tab, and entering the messages changes it to 33. No
    // sender is needed for either.
    Desk()->Chat().chatMsged(nullptr);
    const int tab = DeskPart<QTabWidget>("pgcMain")->indexOf(DeskPart<QWidget>("tabChat"));
    EXPECT_EQ(Picture(DeskPart<QTabWidget>("pgcMain")->tabIcon(tab)), Picture(MainImage(38)));
    Desk()->Chat().chatMsgEntered(nullptr);
    EXPECT_EQ(Picture(DeskPart<QTabWidget>("pgcMain")->tabIcon(tab)), Picture(MainImage(33)));
}
