/*
 * Checks foldable section headers: the record of which sections are closed, the header with its
 * title, count and click, and the caret. The header in the fixture doesn't flip itself: its click
 * runs a callback, which toggles the record and then hands the header its new state through
 * setOpen(). The last test takes pictures of an open and a closed header in both appearances.
 */
#include "support/MouseEvents.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/Palette.h"
#include "ui/SectionCaret.h"
#include "ui/SectionFolds.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(SectionFoldsTest, StartsOpenExceptTheNamedAndTogglesBack)
{
    SectionFolds folds;
    // The record names closed sections only, so an id it has never seen reads as open, and
    // toggling one twice leaves it empty.
    EXPECT_TRUE(folds.isOpen("anything"));
    folds.toggle("notes");
    EXPECT_FALSE(folds.isOpen("notes"));
    folds.toggle("notes");
    EXPECT_TRUE(folds.isOpen("notes"));
    EXPECT_TRUE(folds.collapsed.isEmpty());

    const SectionFolds thread{{"sent-drafts"}};
    EXPECT_FALSE(thread.isOpen("sent-drafts"));
    EXPECT_TRUE(thread.isOpen("timeline"));
}

class CollapsibleSectionHeaderTest : public ::testing::Test {
protected:
    // Makes a header wired to the fixture's folds and counter. It replaces the header made before,
    // so a pointer from an earlier call is no longer valid after the next one.
    CollapsibleSectionHeader* makeHeader(const QString& title, std::optional<int> count, std::optional<QString> id = std::nullopt)
    {
        header_ = std::make_unique<CollapsibleSectionHeader>(title, "envelope", Palette::shared()[21], Palette::shared()[31],
            count, folds_.isOpen(title), [this, title] {
                ++toggles_;
                folds_.toggle(title);
                // The header is reached through the member, which is filled by the time a click
                // can run this. The toggle has to come first, or setOpen() would be given the old
                // state.
                header_->setOpen(folds_.isOpen(title));
            },
            id);
        // The header is in no layout, so it gets its size by hand; the points clicked in the tests
        // have to lie within these 320 pixels.
        header_->resize(320, header_->sizeHint().height());
        return header_.get();
    }

    SectionFolds folds_;
    int toggles_ = 0;
    // Declared last and so destroyed first, while the folds and the counter its callback uses
    // still exist.
    std::unique_ptr<CollapsibleSectionHeader> header_;
};

TEST_F(CollapsibleSectionHeaderTest, TitleIsCapitalisedAndNamesTheHeaderInLowerCase)
{
    CollapsibleSectionHeader* header = makeHeader("Next Steps", std::nullopt);
    EXPECT_EQ(header->shownTitle(), "NEXT STEPS");
    // Without an id the name is "section-" and the title in lower case; a given id, as in the next
    // check, is used as it stands.
    EXPECT_EQ(header->objectName(), "section-next steps");
    EXPECT_EQ(makeHeader("Mail", 2, QString("thread-mail"))->objectName(), "thread-mail");
    // Read through the member, since the second makeHeader() has destroyed the header that the
    // local pointer named.
    EXPECT_EQ(header_->height(), 32);
}

TEST_F(CollapsibleSectionHeaderTest, BadgeShowsAnyCountEvenZero)
{
    EXPECT_EQ(makeHeader("Mail", 0)->countText(), "0");
    EXPECT_EQ(makeHeader("Mail", 12)->countText(), "12");
    // No count gives an empty text, which is not the same as a count of 0.
    EXPECT_EQ(makeHeader("Mail", std::nullopt)->countText(), "");
}

TEST_F(CollapsibleSectionHeaderTest, ClickAnywhereTogglesOnceAndTheHintFollows)
{
    CollapsibleSectionHeader* header = makeHeader("Notes", std::nullopt);
    EXPECT_EQ(header->accessibleDescription(), "Hides this section");
    test::click(*header, QPointF(250, 16)); // the empty space before the caret
    // The count matters beside the state: a header that toggled on both press and release would
    // end as it began, with 2 here.
    EXPECT_EQ(toggles_, 1);
    EXPECT_FALSE(header->isOpen());
    EXPECT_EQ(header->accessibleDescription(), "Shows this section");
    test::click(*header, QPointF(5, 5));
    EXPECT_EQ(toggles_, 2);
    EXPECT_TRUE(header->isOpen());
}

TEST(SectionCaretTest, PointsDownWhenOpen)
{
    SectionCaret caret(false, 11);
    EXPECT_EQ(caret.rotation(), 0);
    caret.setOpen(true);
    // The final angle is read straight after the call, with no events run in between.
    EXPECT_EQ(caret.rotation(), 90);
    // The mouse passes through the caret, so a click on it reaches the widget it lies on.
    EXPECT_TRUE(caret.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(CollapsibleSectionHeaderScreenshots, LightAndDark)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        // Set before the widgets are made, so that whatever they read from the appearance while
        // being built is already right.
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(new CollapsibleSectionHeader("Open work", "checkmark", Palette::shared()[21], Palette::shared()[31], 3, true, {}));
        layout->addWidget(new CollapsibleSectionHeader("Sent drafts", "envelope", Palette::shared()[58], Palette::shared()[52], std::nullopt, false, {}));
        page.resize(360, 90);
        shots.of(dark) = test::takeScreenshot(page, dark ? "section-headers-dark" : "section-headers-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
