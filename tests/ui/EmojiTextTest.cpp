#include "support/Screenshot.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// How many pixels are of a strong colour: ink of grey text or an empty box has none.
int colouredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.hsvSaturation() > 120 && colour.value() > 80)
                ++count;
        }
    }
    return count;
}

// The colour emoji font comes with the program's packages; Qt falls back to it from any face.
TEST(EmojiTextTest, EmojiInATitleAreDrawnInColour)
{
    QWidget page;
    page.resize(360, 60);
    page.setStyleSheet(QStringLiteral("background: white; color: black;"));
    QLabel* title = Labels::plainText(QStringLiteral("emoji-title"), Fonts::system(20), &page);
    title->setText(QStringLiteral("Launch day \U0001F680\U0001F389"));
    title->setGeometry(page.rect());
    page.show();
    const QImage shot = test::takeScreenshot(page, QStringLiteral("emoji-title"));
    EXPECT_GT(colouredPixels(shot), 100) << "the emoji were drawn as boxes or not at all";

    title->setText(QStringLiteral("Launch day"));
    EXPECT_EQ(colouredPixels(test::takeScreenshot(page, QStringLiteral("emoji-title-none"))), 0);
}

} // namespace
} // namespace keldra
