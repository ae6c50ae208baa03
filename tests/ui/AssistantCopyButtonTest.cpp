#include "support/ScreenshotLightAndDark.h"
#include "ui/AssistantCopyButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(AssistantCopyButtonTest, AClickReplacesTheClipboardAndShowsCopied)
{
    auto* before = new QMimeData;
    before->setText(QStringLiteral("old"));
    before->setHtml(QStringLiteral("<b>old</b>"));
    QGuiApplication::clipboard()->setMimeData(before);

    const QString commands = QStringLiteral("npm install -g keldra\nkeldra login  --token \"a b\"\n");
    AssistantCopyButton button(commands, QStringLiteral("all commands"), QStringLiteral("Copy commands"));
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
    button.show();
    button.click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keldra"));
    EXPECT_TRUE(button.resetPending());
}

TEST(AssistantCopyButtonTest, ScreenshotsAtRestAndCopied)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->addWidget(new AssistantCopyButton(QStringLiteral("a"), QStringLiteral("command"), QStringLiteral("Copy")));
    auto* copied = new AssistantCopyButton(QStringLiteral("b"), QStringLiteral("all commands"), QStringLiteral("Copy commands"));
    layout->addWidget(copied);
    row.resize(260, 40);
    row.show();
    copied->click();
    EXPECT_GE(copied->width(), copied->sizeHint().width());
    test::screenshotsLightAndDark(row, QStringLiteral("copy-button"));
}

} // namespace
} // namespace keldra
