/*
 * Shows EmailPictureView widgets with pictures from local servers or data addresses, waits for the
 * phase to leave loading, and then checks geometry, painted pixels, accessibility and clicks. A
 * load starts when a view is shown and stops when it is hidden, and a fetched picture lands in a
 * cache that later views read. Servers that hold back the body freeze a view in loading, while a
 * 404 or undecodable bytes bring it to failed.
 */
#include "email/EmailPictureCache.h"
#include "email/views/EmailPictureView.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include "EmailPictureFixtures.h"
#include "support/MouseEvents.h"
#include "support/PageBackground.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"

#include <QAccessible>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Case = EmailPictureView::Phase::Case;

class EmailPictureViewTest : public ::testing::Test {
protected:
    // The light appearance is forced so that palette colours don't depend on the machine.
    void SetUp() override { Appearance::shared().setOverride(false); }
    // The appearance is shared by the whole process; without this reset the override would reach
    // later tests.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    static EmailPicture pictureAt(const QString& address, std::optional<double> width = std::nullopt,
                                  std::optional<double> height = std::nullopt, QString alt = {})
    {
        return EmailPicture{QUrl(address), width, height, std::move(alt), std::nullopt};
    }

    // Shows the view at the width and waits until its load has ended.
    static void showAndSettle(EmailPictureView& view, int width = 400)
    {
        view.resize(width, 400);
        view.show();
        // A timeout only records a failure here and the test runs on, so a caller that relies on a
        // certain phase asserts it next.
        EXPECT_TRUE(waitUntil([&] { return view.phase().kase != Case::loading; }));
    }

    // Only what the view itself paints lands in the image: DrawChildren without
    // DrawWindowBackground leaves the rest at alpha 0, which the pixel checks rely on.
    static QImage rendered(QWidget& view)
    {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

TEST_F(EmailPictureViewTest, TheImageShowsFittedAtItsOwnOrTheAskedWidth)
{
    auto server = securePictureServer({200, solidPNG(80, 40, Qt::green)});
    // The drawn size keeps the picture's own 2:1 shape. No width gives 80 by 40, or 60 by 30 in a
    // view 60 wide; an asked 200 enlarges it to 200 by 100; a width of 0 counts as none.
    const struct {
        std::optional<double> width;
        int viewWidth;
        QSizeF drawn;
    } cases[] = {{std::nullopt, 400, {80, 40}}, {std::nullopt, 60, {60, 30}}, {200, 400, {200, 100}}, {40, 400, {40, 20}},
                 {0, 400, {80, 40}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewWidth);
        // The asked height of 999 must have no effect once the picture's real shape is known.
        EmailPictureView view(pictureAt(server->url(), c.width, 999));
        showAndSettle(view, c.viewWidth);
        ASSERT_EQ(view.phase(), EmailPictureView::Phase::loaded({}, QSizeF(80, 40)));
        EXPECT_EQ(view.contentRect().size(), c.drawn);
        EXPECT_EQ(view.heightForWidth(c.viewWidth), int(c.drawn.height()));
        EXPECT_EQ(rendered(view).pixelColor(int(c.drawn.width()) / 2, int(c.drawn.height()) / 2), QColor(Qt::green));
    }
    // Every view after the first found the picture in the cache: shown at once, nothing fetched.
    EXPECT_EQ(server->requests(), 1);
    // Not shown and not waited for: the cache already answers in the constructor.
    EmailPictureView again(pictureAt(server->url()));
    EXPECT_EQ(again.phase().kase, Case::loaded);
}

TEST_F(EmailPictureViewTest, APlaceholderKeepsTheAskedShapeWhileLoading)
{
    PictureReply held{200, solidPNG(4, 4, Qt::red)};
    held.holdBody = true;
    auto server = securePictureServer(held);
    // Only a usable pair of width and height gives a shape: 600 by 300 shrinks to 300 by 150 in a
    // view 300 wide. With the height missing or 0, the placeholder is a 48 by 48 square, not 600
    // wide.
    const struct {
        std::optional<double> width;
        std::optional<double> height;
        int viewWidth;
        QSizeF drawn;
    } cases[] = {{600, 300, 800, {600, 300}}, {600, 300, 300, {300, 150}}, {600, std::nullopt, 800, {48, 48}},
                 {600, 0, 800, {48, 48}}, {std::nullopt, std::nullopt, 800, {48, 48}}};
    for (const auto& c : cases) {
        EmailPictureView view(pictureAt(server->url(QStringLiteral("held")), c.width, c.height));
        view.resize(c.viewWidth, 400);
        view.show();
        EXPECT_EQ(view.phase().kase, Case::loading);
        EXPECT_EQ(view.contentRect().size(), c.drawn);
        const QImage image = rendered(view);
        EXPECT_EQ(image.pixelColor(int(c.drawn.width()) / 2, int(c.drawn.height()) / 2), Palette::mutedSurface());
        // Two pixels to the right of the placeholder nothing is painted. When it fills the view,
        // 300 of 300, that pixel lies outside the image, so the check is skipped.
        if (c.drawn.width() + 2 < c.viewWidth) {
            EXPECT_EQ(image.pixelColor(int(c.drawn.width()) + 2, 2).alpha(), 0);
        }
    }
}

// A layout gives a failed picture its natural size: the whole alternative text fits there, as it
// does with room to spare.
TEST_F(EmailPictureViewTest, AFailedPictureAtItsNaturalSizeShowsItsWholeAlternativeText)
{
    for (const char* alt : {"Team photo", "Quarterly revenue by region, in dollars", "i", "WWW MMM"}) {
        SCOPED_TRACE(alt);
        // The address is well formed but its bytes decode to no image, so the view fails without a
        // server.
        EmailPictureView view(pictureAt(dataAddress("not a picture"), std::nullopt, std::nullopt, QString::fromUtf8(alt)));
        showAndSettle(view);
        ASSERT_EQ(view.phase().kase, Case::failed);
        const QSize natural = view.sizeHint();
        view.resize(natural.width() + 200, natural.height() + 50);
        const QRect roomy(QPoint(0, 0), view.size());
        // The count of painted pixels with room to spare is the measure: text cut off or elided at
        // the natural size would change it.
        const qsizetype withRoom = pixelsUnlike(rendered(view), roomy, Qt::transparent);
        view.resize(natural);
        EXPECT_EQ(view.heightForWidth(natural.width()), natural.height());
        // The canvas keeps the roomy size, so both counts cover the same area although the view is
        // now smaller.
        QImage tight(roomy.size(), QImage::Format_ARGB32);
        tight.fill(Qt::transparent);
        view.render(&tight, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(pixelsUnlike(tight, roomy, Qt::transparent), withRoom);
    }
}

TEST_F(EmailPictureViewTest, AFailedPictureShowsItsAlternativeTextOrNothing)
{
    // The 404 carries a valid picture, so the status alone makes it fail.
    auto missing = securePictureServer({404, solidPNG(4, 4, Qt::red)});
    const QString sources[] = {missing->url(), dataAddress("not a picture")};
    for (const QString& source : sources) {
        SCOPED_TRACE(source.left(60).toStdString());
        EmailPictureView captioned(pictureAt(source, 600, 300, QStringLiteral("Quarterly chart")));
        showAndSettle(captioned);
        ASSERT_EQ(captioned.phase().kase, Case::failed);
        const QRect text = captioned.contentRect().toAlignedRect();
        EXPECT_GT(text.height(), 0);
        EXPECT_GT(pixelsUnlike(rendered(captioned), text, Qt::transparent), 0);
        EXPECT_EQ(captioned.accessibleName(), QStringLiteral("Quarterly chart"));

        // Without a text the view gives up the 600 by 300 it was asked to take, but keeps a name
        // for screen readers.
        EmailPictureView bare(pictureAt(source, 600, 300));
        showAndSettle(bare);
        ASSERT_EQ(bare.phase().kase, Case::failed);
        EXPECT_TRUE(bare.contentRect().isEmpty());
        EXPECT_EQ(bare.heightForWidth(400), 0);
        EXPECT_EQ(bare.accessibleName(), QStringLiteral("Image"));
    }
}

TEST_F(EmailPictureViewTest, OnlyALinkedPictureWithAnActionIsPressed)
{
    const QString address = dataAddress(solidPNG(50, 50, Qt::blue));
    // The role follows the link alone, while a press needs link and action both. Link 0 counts as
    // a link: the optional decides, not its value.
    const struct {
        std::optional<qsizetype> link;
        bool withAction;
        int presses;
        QAccessible::Role role;
    } cases[] = {{0, true, 1, QAccessible::Link}, {std::nullopt, true, 0, QAccessible::Graphic},
                 {2, false, 0, QAccessible::Link}};
    for (const auto& c : cases) {
        int presses = 0;
        EmailPicture picture = pictureAt(address);
        picture.link = c.link;
        // The lambda is wrapped by hand because the two branches of ?: need a common type.
        EmailPictureView view(picture, c.withAction ? std::function<void()>([&] { ++presses; }) : nullptr);
        showAndSettle(view);
        ASSERT_EQ(view.phase().kase, Case::loaded);
        click(view, QPointF(25, 25));
        click(view, QPointF(200, 200)); // beside the image
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&view)->role(), c.role);
    }
}

TEST_F(EmailPictureViewTest, LeavingTheScreenCancelsAndComingBackFetchesAgain)
{
    PictureReply held{200, solidPNG(4, 4, Qt::red)};
    held.holdBody = true;
    auto server = securePictureServer(held);
    EmailPictureView view(pictureAt(server->url(QStringLiteral("away")), 10, 10));
    view.show();
    ASSERT_TRUE(waitUntil([&] { return server->requests() == 1; }));
    view.hide();
    // Swapped while the view is hidden: reaching loaded takes a new fetch, the second request
    // counted below.
    server->setReply({200, solidPNG(4, 4, Qt::red)});
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.phase().kase == Case::loaded; }));
    EXPECT_EQ(server->requests(), 2);
}

TEST_F(EmailPictureViewTest, ANewAddressReplacesOnlyAPictureNotYetShown)
{
    const QString blue = dataAddress(solidPNG(30, 30, Qt::blue));

    // Shown: the image stays, also after leaving the screen and coming back.
    EmailPictureView shown(pictureAt(dataAddress(solidPNG(20, 20, Qt::red))));
    showAndSettle(shown);
    // Neither the new address nor the new show may replace the picture: size and colour stay those
    // of the red one.
    shown.setPicture(pictureAt(blue));
    shown.hide();
    shown.show();
    EXPECT_EQ(shown.phase(), EmailPictureView::Phase::loaded({}, QSizeF(20, 20)));
    EXPECT_EQ(rendered(shown).pixelColor(10, 10), QColor(Qt::red));

    // Failed: the new address is fetched.
    EmailPictureView failed(pictureAt(dataAddress("broken")));
    showAndSettle(failed);
    ASSERT_EQ(failed.phase().kase, Case::failed);
    failed.setPicture(pictureAt(blue));
    ASSERT_TRUE(waitUntil([&] { return failed.phase() == EmailPictureView::Phase::loaded({}, QSizeF(30, 30)); }));
    EXPECT_EQ(rendered(failed).pixelColor(15, 15), QColor(Qt::blue));
}

TEST_F(EmailPictureViewTest, Screenshots)
{
    PictureReply held{200, {}};
    held.holdBody = true;
    auto server = securePictureServer(held);
    const QString loadedAddress = dataAddress(solidPNG(240, 120, QColor(0x5A7BCF)));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        const struct {
            QString name;
            EmailPicture picture;
        } faces[] = {{QStringLiteral("email-picture-loaded"), pictureAt(loadedAddress, 240)},
                     {QStringLiteral("email-picture-placeholder"), pictureAt(server->url(QStringLiteral("shot")), 240, 120)},
                     {QStringLiteral("email-picture-alt"), pictureAt(dataAddress("broken"), 240, 120,
                                                                     QStringLiteral("Team photo at the spring offsite"))}};
        for (const auto& face : faces) {
            QWidget page;
            test::fillWithPageBackground(page);
            auto* layout = new QVBoxLayout(&page);
            layout->setContentsMargins(16, 16, 16, 16);
            // The layout hands the view to page, which deletes it at the end of each round.
            auto* view = new EmailPictureView(face.picture);
            layout->addWidget(view);
            page.resize(300, 160);
            page.show();
            // The placeholder's body is held back for good, so waiting for it would only time out.
            if (face.name != QStringLiteral("email-picture-placeholder")) {
                EXPECT_TRUE(waitUntil([&] { return view->phase().kase != Case::loading; }));
            }
            EXPECT_FALSE(isBlank(takeScreenshot(page, face.name + suffix)));
        }
    }
}

} // namespace
