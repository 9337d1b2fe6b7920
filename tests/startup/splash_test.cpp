/*
 * Builds the splash window directly and checks its layout and the way out of it. The channel count
 * and version text given to the constructor must appear in the labels, which are stacked upwards
 * from the button. Leaving is tested with simulated input, watching both the OkPressed signal and
 * the window's visibility.
 */
#include "app/WindowHelpers.h"
#include "app/frmSplash.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

// A widget is centred when twice its x plus its width equals the window's width. A difference of 1
// is allowed, since an odd remainder cannot be split into whole pixels.
TEST(Splash, LoadPlacesTheTextsAboveTheButton)
{
    frmSplash splash(8, QStringLiteral("Version 6.4.44sa"));
    EXPECT_EQ(splash.size(), QSize(Px(8835), Px(6255)));
    EXPECT_EQ(splash.ProductLabel()->text(), QStringLiteral("8-Channel Korvalen"));
    EXPECT_EQ(splash.VersionLabel()->text(), QStringLiteral("Version 6.4.44sa"));
    EXPECT_EQ(splash.OkButton()->text(), QStringLiteral("&OK"));

    // Centred on the window's width.
    for (QWidget *w : std::initializer_list<QWidget *>{splash.TitleLabel(), splash.ProductLabel(),
                                                       splash.NoticeLabel(), splash.VersionLabel(),
                                                       splash.OkButton()})
        EXPECT_LE(std::abs(w->x() * 2 + w->width() - splash.width()), 1)
            << w->objectName().toStdString();
    // The notice one button height above the button, the version right above the notice.
    const QPushButton *ok = splash.OkButton();
    EXPECT_EQ(splash.NoticeLabel()->y(), ok->y() - ok->height() - splash.NoticeLabel()->height());
    EXPECT_EQ(splash.VersionLabel()->y(),
              splash.NoticeLabel()->y() - splash.VersionLabel()->height());
}

TEST(Splash, OnlyOkGetsPastIt)
{
    frmSplash splash(4, QStringLiteral("Version 6.4.44sa"));
    // The spy has to be connected before any input is sent, as it counts only later signals.
    QSignalSpy ok(&splash, &frmSplash::OkPressed);
    splash.show();
    // Escape goes first, while the window is still open; after the click there would be nothing
    // left to test.
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(ok.count(), 0);
    QTest::mouseClick(splash.OkButton(), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_FALSE(splash.isVisible());
}

} // namespace
} // namespace korvalen
