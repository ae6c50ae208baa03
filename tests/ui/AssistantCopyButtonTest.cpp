/*
 * Checks the copy button from click to clipboard: what it puts there, how its caption and
 * accessible texts change, when its pending reset is dropped and how wide it is. The clipboard is
 * shared, so a test that reads it first puts known content there or clears it. The copied state is
 * looked at soon after the click, and no test waits for the reset to run.
 */
#include "support/ScreenshotLightAndDark.h"
#include "ui/AssistantCopyButton.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(AssistantCopyButtonTest, AClickReplacesTheClipboardAndShowsCopied)
{
    // The clipboard takes ownership of this object, so it isn't deleted here. The HTML beside the
    // text lets the test tell a full replacement from a mere change of text.
    auto* before = new QMimeData;
    before->setText(QStringLiteral("old"));
    before->setHtml(QStringLiteral("<b>old</b>"));
    QGuiApplication::clipboard()->setMimeData(before);

    // The double space, the quotes and the closing newline would reveal any trimming or tidying of
    // the text.
    const QString commands = QStringLiteral("npm install -g keldra\nkeldra login  --token \"a b\"\n");
    AssistantCopyButton button(commands, QStringLiteral("all commands"), QStringLiteral("Copy commands"));
    // The accessible name is "Copy" followed by the second argument, while the visible caption is
    // the third.
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Copy all commands"));
    EXPECT_EQ(button.caption(), QStringLiteral("Copy commands"));
    button.show();
    button.click();

    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text(), commands) << "copied unchanged";
    EXPECT_FALSE(after->hasHtml()) << "nothing of what the clipboard held before is left";
    EXPECT_TRUE(button.isCopied());
    EXPECT_EQ(button.caption(), QStringLiteral("Copied"));
    EXPECT_EQ(button.accessibleDescription(), QStringLiteral("Copied"));
    EXPECT_TRUE(button.resetPending());
}

TEST(AssistantCopyButtonTest, AnEmptyTextIsCopiedToo)
{
    // On a clipboard that was already empty, a button that skipped empty texts would pass the
    // first check below.
    QGuiApplication::clipboard()->setText(QStringLiteral("something"));
    AssistantCopyButton button(QString(), QStringLiteral("command"), QStringLiteral("Copy"));
    button.click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(button.isCopied());
}

TEST(AssistantCopyButtonTest, HiddenWhileCopiedItKeepsItsStateAndDropsTheReset)
{
    AssistantCopyButton button(QStringLiteral("keldra"), QStringLiteral("command"), QStringLiteral("Copy"));
    button.show();
    button.click();
    ASSERT_TRUE(button.resetPending());
    button.hide();
    EXPECT_FALSE(button.resetPending());
    EXPECT_TRUE(button.isCopied());

    // Shown again, a click copies again and starts a new wait.
    QGuiApplication::clipboard()->clear();
    // The clipboard has just been cleared, so the text found below can come only from this second
    // click.
    button.show();
    button.click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keldra"));
    EXPECT_TRUE(button.resetPending());
}

TEST(AssistantCopyButtonTest, ScreenshotsAtRestAndCopied)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    // The row takes ownership of the buttons through its layout, so neither is deleted by hand.
    layout->addWidget(new AssistantCopyButton(QStringLiteral("a"), QStringLiteral("command"), QStringLiteral("Copy")));
    auto* copied = new AssistantCopyButton(QStringLiteral("b"), QStringLiteral("all commands"), QStringLiteral("Copy commands"));
    layout->addWidget(copied);
    row.resize(260, 40);
    row.show();
    copied->click();
    // The caption has changed by now, and the button must still have at least the width it asks
    // for.
    EXPECT_GE(copied->width(), copied->sizeHint().width());
    test::screenshotsLightAndDark(row, QStringLiteral("copy-button"));
}


// The button's looks: as wide as the symbol, the gap of 4 and the caption it shows, padded 8 on
// each side, at rest and copied alike.
TEST(AssistantCopyButtonTest, ItIsAsWideAsTheCaptionItShows)
{
    struct Look {
        const char* title;
        bool copied;
        const char* caption;
    };
    // "Copied" is longer than "Copy" and shorter than "Copy commands", so a click has to widen the
    // one button and narrow the other.
    for (const Look& look : {Look{"Copy", false, "Copy"}, Look{"Copy", true, "Copied"},
                             Look{"Copy commands", false, "Copy commands"}, Look{"Copy commands", true, "Copied"}}) {
        SCOPED_TRACE(std::string(look.title) + (look.copied ? " copied" : " at rest"));
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        auto* button = new AssistantCopyButton(QStringLiteral("a"), QStringLiteral("command"), QLatin1String(look.title));
        layout->addWidget(button);
        // The stretch takes up the spare width of the row, which would otherwise go to the button.
        layout->addStretch();
        row.resize(300, 40);
        row.show();
        if (look.copied)
            button->click();
        // A layout answers a changed size hint through a posted event, so the new width is there
        // only once events have run.
        QApplication::processEvents();
        // The 11 is the symbol's width: a caption 40 pixels wide gives 8 + 11 + 4 + 40 + 8 = 71.
        EXPECT_EQ(button->width(), 8 + 11 + 4 + QFontMetrics(button->font()).horizontalAdvance(QLatin1String(look.caption)) + 8);
    }
}

} // namespace
} // namespace keldra
