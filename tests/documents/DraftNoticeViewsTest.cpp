// The notices above a draft: the sent header telling what went out, and the one-line notice bar.

#include "documents/views/DraftNoticeBar.h"
#include "documents/views/DraftSentHeader.h"
#include "ui/Fonts.h"
#include "ui/MotionPreference.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cstdlib>

namespace keldra {
namespace {

// Builds the sent header and the notice bar from small records and reads them back by object name,
// label text and geometry. The plain header test settles which parts exist for which record; the
// fold tests share a fixture that shows one header with motion allowed. They drive its animation
// by setting the time by hand, so nothing waits on a clock, and the order is click, move the
// animation, then read the body's height limit. The bar tests cover the order of the buttons and
// how symbol, text and buttons line up.
AssetDraftSent sentRecord(const char* sentAt, std::optional<bool> edited, std::optional<QString> body)
{
    AssetDraftSent sent;
    if (sentAt)
        sent.sentAt = QString::fromLatin1(sentAt);
    sent.editedInGmail = edited;
    sent.body = std::move(body);
    return sent;
}

// Searches all descendants and also finds hidden ones, so it tells whether a part was built, not
// whether it can be seen.
bool present(const QWidget& header, const char* name)
{
    return header.findChild<QWidget*>(QString::fromLatin1(name)) != nullptr;
}

TEST(DraftSentHeaderTest, TheHeaderTellsWhatItKnowsOfTheSending)
{
    EXPECT_EQ(DraftSentHeader::sentLabel(std::nullopt), "Sent from Gmail");
    EXPECT_EQ(DraftSentHeader::sentLabel(sentRecord("not a date", std::nullopt, std::nullopt)), "Sent from Gmail");
    // Only the start is compared, so the test does not depend on how the date itself is written
    // out.
    EXPECT_TRUE(DraftSentHeader::sentLabel(sentRecord("2026-03-04T15:30:00Z", std::nullopt, std::nullopt))
                    .startsWith(QStringLiteral("Sent from Gmail on ")));

    struct Case {
        const char* name;
        std::optional<AssetDraftSent> sent;
        bool editedLine;
        bool toggle;
    };
    // The toggle needs both an edit and a text to show: a body alone gives nothing, and an edit
    // with an empty body gives the line without the toggle.
    for (const Case& c : {Case{"no record", std::nullopt, false, false},
                          Case{"not edited, with a body", sentRecord(nullptr, false, QStringLiteral("Hi")), false, false},
                          Case{"edited, no body", sentRecord(nullptr, true, QString()), true, false},
                          Case{"edited, with a body", sentRecord(nullptr, true, QStringLiteral("Hi")), true, true}}) {
        const DraftSentHeader header(c.sent);
        EXPECT_EQ(header.objectName(), "draft-sent-header");
        EXPECT_EQ(present(header, "draft-sent-edited"), c.editedLine) << c.name;
        EXPECT_EQ(present(header, "draft-sent-toggle"), c.toggle) << c.name;
    }
}

class DraftSentHeaderFoldTest : public ::testing::Test {
protected:
    DraftSentHeaderFoldTest()
    {
        // False means motion is allowed whatever the system says; with less motion a click would
        // fold at once and leave no animation to step through.
        MotionPreference::shared().setOverride(false);
        header.resize(480, 200);
        header.show();
    }
    ~DraftSentHeaderFoldTest() override { MotionPreference::shared().setOverride(std::nullopt); }

    // Runs the fold to its end at once, as if its 0.2 s had passed.
    void finishFold()
    {
        // A failed assertion leaves only this helper, not the test that called it.
        auto* fold = header.findChild<QVariantAnimation*>();
        ASSERT_NE(fold, nullptr);
        EXPECT_EQ(fold->duration(), 200);
        // Reaching the duration ends a running animation inside this call, so the header has
        // settled by the next line.
        fold->setCurrentTime(fold->duration());
        EXPECT_FALSE(header.isFolding());
    }

    // Stands before the two pointers because members are initialised in order and both are looked
    // up in it. The record is edited and has a body, as otherwise there would be no toggle to
    // find.
    DraftSentHeader header{sentRecord(nullptr, true, QStringLiteral("Thursday works for me."))};
    QPushButton* toggle = header.findChild<QPushButton*>(QStringLiteral("draft-sent-toggle"));
    QLabel* body = header.findChild<QLabel*>(QStringLiteral("draft-sent-body"));
};

TEST_F(DraftSentHeaderFoldTest, WhatWasSentUnfoldsAndFoldsAgainOverAFifthOfASecond)
{
    EXPECT_FALSE(header.showsSentText());
    EXPECT_TRUE(body->isHidden());
    toggle->click();
    EXPECT_TRUE(header.showsSentText());
    EXPECT_TRUE(header.isFolding());
    EXPECT_FALSE(body->isHidden());
    EXPECT_EQ(body->maximumHeight(), 0) << "it grows from nothing";
    EXPECT_EQ(toggle->text(), "Hide what was sent");
    // One millisecond before the end the limit should be almost the text's own height; it is kept
    // to compare once the limit is gone.
    header.findChild<QVariantAnimation*>()->setCurrentTime(199);
    const int nearlyThere = body->maximumHeight();
    finishFold();
    // The largest widget size means no limit, so the text can grow again when the width changes.
    EXPECT_EQ(body->maximumHeight(), QWIDGETSIZE_MAX);
    // The header gets exactly the height it asks for, so that spare room does not stretch the
    // body, and the layout is applied now rather than on a later event.
    header.resize(header.width(), header.heightForWidth(header.width()));
    header.layout()->activate();
    EXPECT_NEAR(body->height(), nearlyThere, 1) << "the box grows to the text's own height, with no jump at the end";
    EXPECT_EQ(body->graphicsEffect(), nullptr);
    EXPECT_EQ(body->text(), "Thursday works for me.");
    EXPECT_EQ(body->textFormat(), Qt::PlainText);

    toggle->click();
    EXPECT_TRUE(header.isFolding());
    EXPECT_FALSE(body->isHidden()) << "still shrinking away";
    EXPECT_EQ(toggle->text(), "What was sent");
    finishFold();
    EXPECT_TRUE(body->isHidden());
    // Hiding, not a height of zero, keeps the folded text away.
    EXPECT_EQ(body->maximumHeight(), QWIDGETSIZE_MAX);
}

// The leftmost column, within the rows of `part`, whose colour stands out from the header's tint.
int inkLeft(QWidget& header, const QWidget& part)
{
    // Scans column by column from the left and returns at the first pixel far enough from the
    // tint. The part must be a direct child of the header, since its geometry is in its parent's
    // coordinates.
    const QImage picture = header.grab().toImage();
    const QRect band = part.geometry();
    // The tint is read near the right edge, so nothing may be drawn there in the middle of these
    // rows.
    const QColor tint = picture.pixelColor(header.width() - 2, band.center().y());
    for (int x = 0; x < picture.width(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const QColor colour = picture.pixelColor(x, y);
            // The three channel differences are summed: 20 in each makes 60 and still counts as
            // tint, 21 in each makes 63 and counts as ink.
            if (std::abs(colour.red() - tint.red()) + std::abs(colour.green() - tint.green())
                    + std::abs(colour.blue() - tint.blue()) > 60)
                return x;
        }
    return -1;
}

TEST_F(DraftSentHeaderFoldTest, TheLinkStandsAtTheLeadingEdgeFoldedAndUnfolded)
{
    header.layout()->activate();
    const int edge = inkLeft(header, *header.findChild<QLabel*>(QStringLiteral("draft-sent-edited")));
    // Guards against -1, the answer when no ink is found, which must not serve as the edge.
    ASSERT_GE(edge, 0);
    // The first round measures the folded header and unfolds it, the second measures it unfolded.
    for (int step = 0; step < 2; ++step) {
        EXPECT_NEAR(inkLeft(header, *toggle), edge, 3) << toggle->text().toStdString();
        toggle->click();
        finishFold();
        header.layout()->activate();
    }
}

TEST_F(DraftSentHeaderFoldTest, AFoldTurnedBackHalfwayReturnsFromWhereItGot)
{
    toggle->click();
    auto* fold = header.findChild<QVariantAnimation*>();
    fold->setCurrentTime(100);
    const int halfway = body->maximumHeight();
    EXPECT_GT(halfway, 0);
    toggle->click();
    EXPECT_EQ(body->maximumHeight(), halfway);
    // The same animation object is turned round, and finishFold expects the way back to have the
    // full 200 ms too.
    EXPECT_DOUBLE_EQ(fold->endValue().toReal(), 0.0);
    finishFold();
    EXPECT_TRUE(body->isHidden());
}

TEST_F(DraftSentHeaderFoldTest, WithLessMotionTheTextFoldsAtOnce)
{
    // Set after the header was built, so the preference has to be read when the toggle is clicked.
    MotionPreference::shared().setOverride(true);
    toggle->click();
    EXPECT_FALSE(header.isFolding());
    EXPECT_FALSE(body->isHidden());
    EXPECT_EQ(body->maximumHeight(), QWIDGETSIZE_MAX);
    toggle->click();
    EXPECT_TRUE(body->isHidden());
}

TEST(DraftNoticeBarTest, ButtonsFollowInOrderAndAWarningIsNamedApart)
{
    std::vector<int> clicked;
    DraftNoticeBar warning(QStringLiteral("exclamationmark.bubble"), QStringLiteral("Dana wrote again."), true,
                           {{QStringLiteral("Archive"), [&] { clicked.push_back(0); }},
                            {QStringLiteral("Archive"), [&] { clicked.push_back(1); }}});
    EXPECT_EQ(warning.objectName(), "draft-outdated-banner");
    const auto buttons = warning.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2) << "two actions with one title are still two buttons";
    // Clicked in reverse, so the recorded 1, 0 shows that each button runs its own action.
    buttons[1]->click();
    buttons[0]->click();
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));

    const DraftNoticeBar quiet(QStringLiteral("stop.circle"), QStringLiteral("Stopped."), false, {});
    EXPECT_EQ(quiet.objectName(), "draft-archived-notice");
    EXPECT_TRUE(quiet.findChildren<QPushButton*>().isEmpty());
}

TEST(DraftNoticeBarTest, TheSymbolAndTheButtonsStandOnTheTextsFirstBaseline)
{
    const QString longText = QStringLiteral("Dana wrote again after this draft was written. ").repeated(6);
    for (const QString& text : {QStringLiteral("Stopped."), longText}) {
        DraftNoticeBar bar(QStringLiteral("stop.circle"), text, false, {{QStringLiteral("Write again"), [] {}}});
        // A layout without height for width answers -1, and the size hint is used then.
        bar.resize(420, bar.heightForWidth(420) > 0 ? bar.heightForWidth(420) : bar.sizeHint().height());
        bar.show();
        bar.layout()->activate();
        SCOPED_TRACE(text.size());
        const auto* label = bar.findChild<QLabel*>(QStringLiteral("draft-notice-text"));
        const int baseline = label->mapTo(&bar, QPoint(0, 0)).y() + QFontMetrics(label->font()).ascent();
        const auto* button = bar.findChild<QPushButton*>();
        const QFontMetrics buttonMetrics(button->font());
        // The title is centred in the button: with a height of 24, a font height of 16 and an
        // ascent of 12, its baseline lies 4 + 12 = 16 below the button's top.
        EXPECT_EQ(button->y() + (button->height() - buttonMetrics.height()) / 2 + buttonMetrics.ascent(), baseline);
        // The symbol stands as a 12-point glyph would: centred on the height of its capitals.
        const auto* symbol = bar.findChild<QLabel*>(QStringLiteral("draft-notice-symbol"));
        const double centre = symbol->y() + symbol->height() / 2.0;
        EXPECT_NEAR(centre, baseline - QFontMetricsF(Fonts::system(12)).capHeight() / 2, 1.0);
    }
}

} // namespace
} // namespace keldra
