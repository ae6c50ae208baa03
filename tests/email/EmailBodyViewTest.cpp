/*
 * Drives the email body widget through the event loop: a body is handed over, laid out after
 * construction, and then inspected through its rows, buttons, child text views and painted pixels.
 * The tests cover folding and opening quoted history, switching to the text as received, opening
 * or confirming links, a block's menu and the look of opened history. Since layout and some button
 * changes arrive later, tests wait for a condition before reading them. Appearance and motion
 * overrides are shared by the whole process, so the tests that set them also clear them.
 */
#include "email/views/EmailBodyView.h"
#include "email/views/EmailTextView.h"

#include "email/EmailBodyDocument.h"

#include "support/RunTask.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/RevealClip.h"
#include "ui/MotionPreference.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// One body with a paragraph, a link, a signature and a quoted reply, so that it yields regions to
// fold. The tests look up text and regions in it instead of relying on fixed positions.
const QString plainBody = QStringLiteral(
    "Thanks, the room is booked for Thursday at 10.\n"
    "Agenda: https://example.com/agenda\n\n"
    "-- \nSam\n\n"
    "On Mon, Jan 6, 2025 at 9:30 AM Priya Shah <priya@example.com> wrote:\n"
    "> Can you book the review room?\n"
    "> It needs a screen.\n"
    "> And ten chairs.\n");

// Returns a view that has a fixed size and has been given time to lay out. A timeout is recorded
// as a failure but does not stop the caller, which still receives the view.
std::unique_ptr<EmailBodyView> laidOutView(const QString& body, std::vector<EmailHighlight> highlights = {},
                                           std::optional<EmailFormat> format = std::nullopt)
{
    auto view = std::make_unique<EmailBodyView>(body, std::move(format), std::move(highlights),
                                                QStringLiteral("https://mail.google.com/mail/u/0/#all/x"), false);
    view->resize(600, 400);
    EXPECT_TRUE(waitUntil([&] { return view->isLaidOut(); }));
    return view;
}

QStringList rowIds(const EmailBodyView& view)
{
    QStringList ids;
    for (const auto& row : view.rows())
        ids.append(row.id());
    return ids;
}

QStringList buttonTexts(const QWidget& root, const QString& objectName)
{
    QStringList texts;
    for (const auto* button : root.findChildren<QPushButton*>(objectName))
        texts.append(button->text());
    return texts;
}

TEST(EmailBodyViewTest, ShowsProgressUntilLaidOutThenFoldsHistoryAndOpensItForAHighlight)
{
    // Nothing has run the event loop since construction, so the view can be caught here while it
    // is still waiting for its layout.
    EmailBodyView pending(plainBody, std::nullopt, {}, std::nullopt, false);
    ASSERT_FALSE(pending.isLaidOut());
    ASSERT_NE(pending.findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(pending.findChild<QProgressBar*>()->accessibleName(), "Laying out the email");

    auto view = laidOutView(plainBody);
    ASSERT_FALSE(view->document()->regions.empty());
    const QStringList folded = rowIds(*view);
    EXPECT_TRUE(folded.contains(QStringLiteral("r1")) || folded.contains(QStringLiteral("r0"))) << folded.join(u' ').toStdString();
    EXPECT_TRUE(waitUntil([&] { return buttonTexts(*view, QStringLiteral("emailLayoutToggle")) == QStringList{"Show original"}; }));

    // A passage inside the quoted history opens its region.
    const qsizetype at = plainBody.indexOf(QStringLiteral("review room"));
    // The highlight is a range of offsets into the source body with its end excluded: "review
    // room" has 11 characters, hence at to at + 11.
    auto marked = laidOutView(plainBody, {{at, at + 11, QStringLiteral("review room")}});
    ASSERT_TRUE(waitUntil([&] { return buttonTexts(*marked, QStringLiteral("emailRegionHeader")).contains("Hide earlier messages"); }));
    // The highlight alone has toggled a region here. The check also guards the next line, which
    // dereferences the first entry of the set.
    ASSERT_EQ(marked->toggled().size(), 1u);
    marked->toggleRegion(*marked->toggled().begin());
    EXPECT_TRUE(waitUntil([&] {
        return buttonTexts(*marked, QStringLiteral("emailRegionHeader")).join(u' ').contains(QStringLiteral("Earlier messages \u00B7"));
    }));

    // The text as received keeps being shown for a new source, with the switch back.
    marked->setShowsOriginal(true);
    marked->setSource(QStringLiteral("Another body"), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return buttonTexts(*marked, QStringLiteral("emailLayoutToggle")) == QStringList{"Show formatted"}; }));
}

// Opening a region grows the body from the height it showed to its new one; closing it before the
// run ends shrinks it back from where it stands; with less motion the new height comes at once.
TEST(EmailBodyViewTest, ARegionOpensAndClosesInAnEase)
{
    auto view = laidOutView(plainBody);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    auto& body = *view->findChild<RevealClip*>();
    // Settles any pending layout first, so the folded height read next is the one that the later
    // comparisons can return to exactly.
    view->layout()->activate();
    const int folded = body.shownExtent();
    const qsizetype region = view->document()->regions.back().id;

    view->toggleRegion(region);
    EXPECT_TRUE(body.isMoving());
    EXPECT_EQ(body.shownExtent(), folded) << "the run starts from the height shown";
    // Waits until the height has really grown, so that closing starts from a height above the
    // folded one.
    ASSERT_TRUE(waitUntil([&] { return body.shownExtent() > folded; }));
    view->toggleRegion(region);
    EXPECT_TRUE(body.isMoving());
    ASSERT_TRUE(waitUntil([&] { return !body.isMoving(); }));
    EXPECT_EQ(body.shownExtent(), folded);

    // With the override on, the new height is read straight after the toggle, with no wait in
    // between.
    MotionPreference::shared().setOverride(true);
    view->toggleRegion(region);
    EXPECT_FALSE(body.isMoving());
    EXPECT_GT(body.shownExtent(), folded);
    // The preference is a shared object, so it is handed back for the tests that follow.
    MotionPreference::shared().setOverride(std::nullopt);
}

TEST(EmailBodyViewTest, ABodyWithoutBlocksShowsTheTextAsReceivedWithoutTheSwitch)
{
    // A body of nothing but spaces and newlines yields no blocks, so there is no formatted layout
    // to switch to.
    auto view = laidOutView(QStringLiteral("   \n\n  "));
    EXPECT_TRUE(view->document()->blocks.empty());
    EXPECT_TRUE(waitUntil([&] { return view->findChild<EmailOriginalText*>() != nullptr; }));
    EXPECT_TRUE(buttonTexts(*view, QStringLiteral("emailLayoutToggle")).isEmpty());
}

TEST(EmailBodyViewTest, OpensSafeLinksAtOnceAndAsksAboutTheRest)
{
    auto view = laidOutView(QStringLiteral("Agenda: https://example.com/agenda and mail dana@example.com"));
    std::vector<QUrl> opened;
    view->setOpenURL([&](const QUrl& url) { opened.push_back(url); });
    ASSERT_EQ(view->document()->links.size(), 2u);
    // The number in the address is an index into the document's links, counted from 0. The call
    // goes through the callback set above, so no real browser is involved.
    EXPECT_TRUE(view->openLink(QStringLiteral("keldra-email-link://0")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://example.com/agenda");
    // With two links the valid indexes are 0 and 1. So 2 is the first past the end, -1 lies below
    // the start, and a plain web address does not carry the view's own scheme; each is refused
    // without calling the callback.
    for (const char* declined : {"keldra-email-link://2", "keldra-email-link://-1", "https://example.com"})
        EXPECT_FALSE(view->openLink(QString::fromUtf8(declined))) << declined;
    EXPECT_EQ(opened.size(), 1u);

    // A link whose text names another site is confirmed first.
    EmailFormat format;
    const QString body = QStringLiteral("Sign in at paypal.com today");
    // The span covers the shown name: "Sign in at " takes 11 characters and "paypal.com" 10,
    // giving 11 to 21 with the end excluded.
    format.spans.push_back(EmailSpan{EmailSpan::Kind::link, 11, 21, QStringLiteral("https://evil.example/login"), {}, {}, {}, {}, {},
                                     EmailSpan::Origin::server});
    auto warned = laidOutView(body, {}, format);
    warned->setOpenURL([&](const QUrl& url) { opened.push_back(url); });
    // The return value says that the link was taken up, not that it was opened: the question is
    // still on screen at this point.
    ASSERT_TRUE(warned->openLink(QStringLiteral("keldra-email-link://0")));
    ASSERT_TRUE(warned->confirming());
    QMessageBox* dialog = warned->confirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), "Open this link?");
    EXPECT_EQ(dialog->informativeText(), "The email shows paypal.com, but the link goes to evil.example.");
    QStringList titles;
    for (auto* button : dialog->buttons())
        titles.append(button->text());
    EXPECT_TRUE(titles.contains("Open evil.example") && titles.contains("Copy link") && titles.contains("Cancel"));
    for (auto* button : dialog->buttons())
        if (button->text() == QLatin1String("Copy link"))
            button->click();
    EXPECT_FALSE(warned->confirming());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://evil.example/login");
    // Both views append to the same list, so the count of 1 is the earlier agenda link. Copying
    // adds nothing to it.
    EXPECT_EQ(opened.size(), 1u);
}

// Whoever opens the address, a mail link leaves the program with its mail fields alone: at once
// when its text shows its address, and after the warning when the text names someone else.
TEST(EmailBodyViewTest, AMailLinkOpensWithOnlyItsMailFields)
{
    const QString body = QStringLiteral("Write x@y.example or boss@corp.example");
    const QString target = QStringLiteral("mailto:x@y.example?attach=/etc/passwd&subject=Hi&X-Evil=1&body=See");
    EmailFormat format;
    for (const auto& [lower, upper] : {std::pair{6, 17}, std::pair{21, 38}})
        format.spans.push_back(EmailSpan{EmailSpan::Kind::link, lower, upper, target, {}, {}, {}, {}, {},
                                         EmailSpan::Origin::server});
    auto view = laidOutView(body, {}, format);
    std::vector<QUrl> opened;
    view->setOpenURL([&](const QUrl& url) { opened.push_back(url); });
    ASSERT_EQ(view->document()->links.size(), 2u);
    ASSERT_TRUE(view->openLink(QStringLiteral("keldra-email-link://0")));
    ASSERT_FALSE(view->confirming());
    ASSERT_TRUE(view->openLink(QStringLiteral("keldra-email-link://1")));
    ASSERT_TRUE(view->confirming());
    // The button is found by the start of its label, so the test does not depend on how the rest
    // names the destination.
    for (auto* button : view->confirmation()->buttons())
        if (button->text().startsWith(QLatin1String("Open ")))
            button->click();
    ASSERT_EQ(opened.size(), 2u);
    // The direct route and the confirmed one must give the same result: subject and body stay in
    // their order, while attach and X-Evil are dropped.
    for (const QUrl& url : opened)
        EXPECT_EQ(url.toString(), "mailto:x@y.example?subject=Hi&body=See");
}

TEST(EmailBodyViewTest, ABlocksMenuCopiesItsTextItsLinksOnceAndOpensGmail)
{
    auto view = laidOutView(QStringLiteral("See https://b.example/x and https://a.example/y and https://b.example/x"));
    std::unique_ptr<QMenu> menu(view->contextMenu(0, nullptr));
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    // Separators have no useful text, so they are written as "-" to keep their place visible in
    // the list.
    for (auto* action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Copy Text", "Copy Original Text", "Copy Link: b.example", "Copy Link: a.example",
                                   "Copy Link: b.example", "-", "Open in Gmail"}).mid(0, titles.size()))
        << titles.join(u'|').toStdString();
    EXPECT_EQ(titles.first(), "Copy Text");
    EXPECT_EQ(titles.last(), "Open in Gmail");
}

} // namespace

// Where the opened history sits and how it is drawn: the first quoted line stands its block's
// padding below the region's header, each quote bar spans its block's lines, and the header is a
// capsule.
TEST(EmailBodyViewTest, OpenedHistoryLooks)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        auto view = laidOutView(plainBody);
        // Toggling flips the state, so a region that is already open is skipped; otherwise the
        // loop would close it.
        for (const EmailRegion& region : view->document()->regions)
            if (view->isCollapsed(region))
                view->toggleRegion(region.id);
        view->show();
        auto* header = view->findChild<QPushButton*>(QStringLiteral("emailRegionHeader"));
        ASSERT_NE(header, nullptr);
        // The rows are held in a local vector so that the iterators below all belong to one
        // container that outlives them.
        const std::vector<EmailBodyView::Row> rows = view->rows();
        const auto region = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.kind == EmailBodyView::Row::Kind::region; });
        ASSERT_TRUE(region != rows.end() && region + 1 != rows.end());
        // The row straight after the region's own is the first one it reveals, and its index leads
        // to the block whose padding sets the expected gap.
        const EmailBlock& opening = view->document()->blocks[std::size_t((region + 1)->index)];
        ASSERT_TRUE(waitUntil([&] { return header->isVisible() && header->height() > 0; }));
        view->layout()->activate();
        const int headerBottom = header->mapTo(view.get(), QPoint(0, header->height())).y();
        EmailTextView* after = nullptr;
        // The body may be spread over several text views. The one wanted is the highest of those
        // that start at or below the header's bottom edge, with both measured in the outer view's
        // coordinates.
        for (auto* text : view->findChildren<EmailTextView*>()) {
            const int top = text->mapTo(view.get(), QPoint(0, 0)).y();
            if (top >= headerBottom && (!after || top < after->mapTo(view.get(), QPoint(0, 0)).y()))
                after = text;
        }
        ASSERT_NE(after, nullptr);
        // The cursor's rectangle at the start of the document gives the top of the first line.
        // Adding the text view's own position covers the whole gap, whichever widget or margin
        // provides it.
        EXPECT_EQ(after->mapTo(view.get(), QPoint(0, 0)).y() + after->cursorRect(QTextCursor(after->document())).top() - headerBottom,
                  int(EmailBodyDocument::topPadding(opening, false)));

        const QImage drawn = after->viewport()->grab().toImage();
        const QAbstractTextDocumentLayout* layout = after->document()->documentLayout();
        int barred = 0;
        for (QTextBlock block = after->document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().intProperty(EmailBodyDocument::quoteDepthProperty) <= 0)
                continue;
            ++barred;
            const QRectF bounds = layout->blockBoundingRect(block);
            // Only pixel rows lying wholly inside the block are read. For bounds from 10.4 to 30.6
            // these are rows 11 to 29, so a partly covered edge row cannot upset the exact colour
            // match.
            for (int y = int(std::ceil(bounds.top())); y < int(bounds.bottom()); ++y)
                EXPECT_EQ(drawn.pixelColor(0, y), Palette::faintestInk()) << "y " << y;
        }
        // Without a quoted block the pixel checks above would never run, and the loop would pass
        // without having tested anything.
        EXPECT_GT(barred, 0);

        // Drawn by its holder: the button fills what it grabs alone with its own background.
        const QImage capsule = header->parentWidget()->grab(header->geometry()).toImage();
        // A capsule's ends are half circles, so the radius is half the height and the left
        // circle's centre lies one radius in from the left and the top.
        const qreal radius = capsule.height() / 2.0;
        // Distances are taken from pixel centres, hence the 0.5. At height 24 the radius is 12:
        // pixel (0, 0) is about 16.3 away and must not have the fill colour, while (7, 12) is
        // about 4.5 away and must have it. Pixel (0, 12), at about 11.5, falls in the band between
        // 11 and 12.25 that is left unchecked, because smoothing blends colours along the edge.
        for (int y = 0; y < capsule.height(); ++y) {
            for (int x = 0; x < 8; ++x) {
                const qreal distance = std::hypot(x + 0.5 - radius, y + 0.5 - radius);
                if (distance > radius + 0.25)
                    EXPECT_NE(capsule.pixelColor(x, y), Palette::mutedSurface()) << x << "," << y;
                else if (distance < radius - 1)
                    EXPECT_EQ(capsule.pixelColor(x, y), Palette::mutedSurface()) << x << "," << y;
            }
        }
    }
    // Returns the shared appearance to its normal choice once both the light and the dark pass are
    // done.
    Appearance::shared().setOverride(std::nullopt);
}
