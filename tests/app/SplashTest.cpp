/*
 * Builds the splash window directly, without starting the program, and checks its geometry, its
 * texts and fonts, and the one way past it. Expected sizes are given in twips and turned into
 * pixels with Px. Two texts are placed relative to the OK button, so their tops are tested against
 * the button and left out of the layout table. The last test builds the window again for each
 * desktop and looks for texts with too little contrast.
 */
#include "app/frmSplash.h"
#include "support/Contrast.h"
#include "widgets/WindowHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvalen {
namespace {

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
    // y grows downwards, so the stack is worked out from the button up. With the layout table's
    // sizes, a button top of 375, its height of 25 and a notice height of 21 give 375 - 25 - 21 =
    // 329; the version, 26 high, then starts at 303.
    EXPECT_EQ(splash.NoticeLabel()->y(), ok->y() - ok->height() - splash.NoticeLabel()->height());
    EXPECT_EQ(splash.VersionLabel()->y(),
              splash.NoticeLabel()->y() - splash.VersionLabel()->height());
}

TEST(Splash, OnlyOkGetsPastIt)
{
    frmSplash splash(4, QStringLiteral("Version 6.4.44sa"));
    int okCount = 0;
    // Starts as true so that the check below also fails when OkPressed never comes. The slot notes
    // the visibility at the moment of the signal, because a check after the click could not tell
    // whether the splash hid before or after it.
    bool visibleWhenMainShows = true;
    QObject::connect(&splash, &frmSplash::OkPressed, [&] {
        ++okCount;
        visibleWhenMainShows = splash.isVisible();
    });
    splash.show();
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(okCount, 0);
    QTest::mouseClick(splash.OkButton(), Qt::LeftButton);
    EXPECT_EQ(okCount, 1);
    EXPECT_FALSE(visibleWhenMainShows) << "the splash hides before the main window shows";
    EXPECT_FALSE(splash.isVisible());
}

TEST(Splash, ControlsFollowTheLayoutTable)
{
    frmSplash splash(4, QStringLiteral("Version 6.4.44sa"));
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(0, 0, 192));
    const struct
    {
        QWidget *control;
        const char *family;
        int points;
        bool bold;
        QColor colour;          // invalid: the button keeps the default colours
        int top, width, height; // twips; the top only where the load keeps it
    } rows[] = {
        {splash.TitleLabel(), "Times New Roman", 63, true, Qt::yellow, 300, 5175, 1230},
        {splash.ProductLabel(), "Arial", 24, true, Qt::green, 2775, 8070, 1590},
        {splash.NoticeLabel(), "Arial", 12, true, Qt::white, -1, 4515, 315},
        {splash.VersionLabel(), "Arial", 15, true, Qt::white, -1, 5000, 390},
        {splash.OkButton(), "Arial", 9, false, QColor(), 5625, 1872, 372},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.control->objectName().toStdString());
        const QFont font = row.control->font();
        // QFont::family gives the family asked for, not the one the system found, so this holds on
        // machines without these fonts.
        EXPECT_EQ(font.family(), QLatin1String(row.family));
        EXPECT_EQ(font.pointSize(), row.points);
        EXPECT_EQ(font.bold(), row.bold);
        // Also guards the cast: the OK button is no QLabel, and its row carries the invalid
        // QColor() that skips this block.
        if (row.colour.isValid()) {
            EXPECT_EQ(row.control->palette().color(QPalette::WindowText), row.colour);
            EXPECT_EQ(static_cast<QLabel *>(row.control)->alignment(), Qt::AlignCenter);
        }
        if (row.top >= 0) {
            EXPECT_EQ(row.control->y(), Px(row.top));
        }
        // Px rounds to the nearest pixel: 1872 twips give (1872 + 7) / 15 = 125 and 372 give 25,
        // so the button is 125 by 25.
        EXPECT_EQ(row.control->size(), QSize(Px(row.width), Px(row.height)));
    }
}

class SplashContrast : public testing::TestWithParam<std::string>
{
};

// The texts' colours are fixed together with the blue they stand on; the OK button is the
// desktop's.
TEST_P(SplashContrast, EveryTextReadsOnLightAndDarkDesktops)
{
    // Declared before the splash, so it is destroyed after it and stays in place for the window's
    // whole life.
    const test::DesktopColours desktop(GetParam());
    frmSplash splash(8, QStringLiteral("Version 6.4.44sa"));
    EXPECT_THAT(test::LowContrastTexts(&splash), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, SplashContrast, testing::ValuesIn(test::DesktopNames()),
                         test::DesktopTestName);

} // namespace
} // namespace korvalen
