/*
 * Checks that a link is the current base, "/app/", the kind and the percent-encoded id, and that
 * copying puts it on the clipboard as plain text. The fixture clears the stored override and the
 * account environment before each test; the tests then choose a backend through the environment
 * variable or the account.
 */
#include "logging/AppLink.h"

#include "core/BundleInfo.h"
#include "core/ServerEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QString overrideKey = QStringLiteral("KELDRA_API_BASE_URL");

// Links are built on whatever backend the program talks to now: the override, else the signed-in
// account's environment.
class AppLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        BundleInfo::shared().set(overrideKey, std::nullopt);
        server_environment::setAccountEnvironment(std::nullopt);
    }

    void TearDown() override
    {
        qunsetenv("KELDRA_API_BASE_URL");
        BundleInfo::shared().set(overrideKey, savedOverride_);
        server_environment::setAccountEnvironment(std::nullopt);
    }

private:
    // Initialised when the fixture is constructed, before SetUp clears the key, so TearDown can
    // put the earlier value back.
    const std::optional<QString> savedOverride_ = BundleInfo::shared().string(overrideKey);
};

TEST_F(AppLinkTest, LinksJoinTheCurrentBaseAppKindAndId)
{
    struct Case {
        QString base;
        QString kind;
        QString id;
        QString link;
    };
    // The base is used as it stands, so a trailing slash gives "//app", and an empty id leaves the
    // link ending in a slash.
    const Case cases[] = {
        {"http://127.0.0.1:4010", "chat", "conv-1", "http://127.0.0.1:4010/app/chat/conv-1"},
        {"http://127.0.0.1:4010/", "tasks", "task-1", "http://127.0.0.1:4010//app/tasks/task-1"},
        {"http://127.0.0.1:4010/api/", "documents", "d-1", "http://127.0.0.1:4010/api//app/documents/d-1"},
        {"http://127.0.0.1:4010", "memories", "", "http://127.0.0.1:4010/app/memories/"},
        // An id stays one segment: nothing in it can reach another page or add a query.
        {"https://example.test", "chat", "a/../b?c#d e", "https://example.test/app/chat/a%2F..%2Fb%3Fc%23d%20e"},
    };
    for (const Case& c : cases) {
        // The variable changes between calls, so the base must be looked up for each link.
        qputenv("KELDRA_API_BASE_URL", c.base.toUtf8());
        EXPECT_EQ(appLink(c.kind, c.id), c.link) << c.base.toStdString();
    }

    // With the override gone, the account's environment has to decide the base.
    qunsetenv("KELDRA_API_BASE_URL");
    server_environment::setAccountEnvironment(ServerEnvironment::alpha);
    EXPECT_EQ(appLink("tasks", "t"),
              server_environment::rawValue(ServerEnvironment::alpha) + QStringLiteral("/app/tasks/t"));
}

TEST_F(AppLinkTest, CopyingReplacesTheClipboardWithPlainText)
{
    qputenv("KELDRA_API_BASE_URL", "http://127.0.0.1:4010");
    // The clipboard takes ownership in setMimeData, so this object isn't deleted here.
    auto* previous = new QMimeData;
    previous->setHtml(QStringLiteral("<b>old</b>"));
    previous->setText(QStringLiteral("old"));
    QGuiApplication::clipboard()->setMimeData(previous);

    copyAppLink("chat", "conv-1");

    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("http://127.0.0.1:4010/app/chat/conv-1"));
    // The old HTML must go too, or a rich text target would paste it instead of the link.
    EXPECT_FALSE(now->hasHtml());
}

} // namespace
} // namespace keldra
