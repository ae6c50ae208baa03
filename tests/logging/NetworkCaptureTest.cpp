/*
 * Feeds hand-made requests to a NetworkCapture and checks what it keeps, then drives a
 * MacDebugNetworkView built on such a capture. The capture strips secrets as it records and holds
 * the newest request at index 0, an order the rows of the view share. The view test is one long
 * sequence: its steps build on the rows, selection and search text left by the steps before.
 * Widgets are found by object name, so renaming one in the view breaks the lookups here.
 */
#include "logging/NetworkCapture.h"
#include "logging/views/MacDebugNetworkView.h"
#include "logging/views/NetworkRequestRow.h"
#include "ui/Palette.h"
#include "support/ScreenshotLightAndDark.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Builds a finished exchange with a fixed creation time, so that what the view draws does not
// depend on the day of the run. Host and path are derived from the URL, and the path leaves out
// the query. Headers, bodies and the error text stay unset for the caller to fill.
CapturedRequest request(const QString& url, int status, CapturedRequest::State state)
{
    CapturedRequest made;
    made.created = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250));
    made.url = url;
    made.host = QUrl(url).host();
    made.path = QUrl(url).path();
    made.method = QStringLiteral("GET");
    made.statusCode = status;
    made.state = state;
    // In seconds: 0.0424 is 42.4 milliseconds, which the meta line shows as "42 ms".
    made.duration = 0.0424;
    return made;
}

// Nothing that signs a request in is kept: not its credentials, cookies, signed queries or the
// bodies of a sign-in exchange.
TEST(NetworkCaptureTest, CredentialsNeverStay)
{
    NetworkCapture capture;
    CapturedRequest signedIn = request(QStringLiteral("https://api.test/v1/files?X-Amz-Signature=abc123&expires=9"), 200,
                                       CapturedRequest::State::success);
    signedIn.requestHeaders = CapturedRequest::Headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer eyJx")},
                                                       {QStringLiteral("Cookie"), QStringLiteral("s=1")},
                                                       {QStringLiteral("X-Refresh-Token"), QStringLiteral("r")},
                                                       {QStringLiteral("Accept"), QStringLiteral("application/json")}};
    signedIn.responseHeaders = CapturedRequest::Headers{{QStringLiteral("Set-Cookie"), QStringLiteral("s=2")}};
    // One secret field beside a harmless one: the body must survive with the password gone and the
    // rest, down to the space after the colon, unchanged.
    signedIn.requestBody = QByteArrayLiteral(R"({"password": "hunter2", "name": "x"})");
    capture.record(signedIn);
    CapturedRequest token = request(QStringLiteral("https://api.test/oauth/token"), 200, CapturedRequest::State::success);
    token.requestBody = QByteArrayLiteral("grant_type=refresh_token&refresh_token=abc");
    token.responseBody = QByteArrayLiteral(R"({"access_token":"eyJa.b.c"})");
    capture.record(token);

    // The indexing below needs both entries, so a wrong count ends the test here.
    ASSERT_EQ(capture.requests().size(), 2u);
    // The token exchange was recorded last and so comes first. Its bodies are dropped whole,
    // unlike the body of the other request, which is merely redacted.
    const CapturedRequest& exchange = capture.requests()[0];
    EXPECT_FALSE(exchange.requestBody);
    EXPECT_FALSE(exchange.responseBody);
    const CapturedRequest& kept = capture.requests()[1];
    EXPECT_FALSE(kept.url->contains(QStringLiteral("abc123")));
    EXPECT_EQ(kept.requestHeaders, (CapturedRequest::Headers{{QStringLiteral("Accept"), QStringLiteral("application/json")}}));
    // Set-Cookie was the sole response header. The list is left present but empty, not unset.
    EXPECT_TRUE(kept.responseHeaders->empty());
    EXPECT_FALSE(kept.requestBody->contains("hunter2"));
    EXPECT_TRUE(kept.requestBody->contains("\"name\": \"x\""));
}

TEST(NetworkCaptureTest, TheNewestTwoThousandStay)
{
    NetworkCapture capture;
    // Paths run from /0 to /2004. With 2000 kept, the five oldest, /0 to /4, fall out, which
    // leaves /2004 in front and /5 at the back.
    for (int index = 0; index < 2005; ++index)
        capture.record(request(QStringLiteral("https://api.test/%1").arg(index), 200, CapturedRequest::State::success));
    EXPECT_EQ(capture.requests().size(), NetworkCapture::maxKept);
    EXPECT_EQ(capture.requests().front().path, QStringLiteral("/2004"));
    EXPECT_EQ(capture.requests().back().path, QStringLiteral("/5"));
    // At the cap the count text speaks of the newest requests, where a short list reads like "2
    // requests".
    EXPECT_EQ(MacDebugNetworkView::countText(capture.requests().size()).left(7), QStringLiteral("Newest "));
}

TEST(NetworkCaptureTest, BadgesAndStatusTexts)
{
    using State = CapturedRequest::State;
    // A status code, when there is one, is shown as it is in both places. With code 0 the state
    // decides, and the two texts differ: a pending request has "..." on its badge but "Pending" as
    // its status.
    const std::vector<std::tuple<int, State, QString, QString>> cases{
        {0, State::pending, QStringLiteral("..."), QStringLiteral("Pending")},
        {204, State::success, QStringLiteral("204"), QStringLiteral("204")},
        {0, State::failure, QStringLiteral("Error"), QStringLiteral("Failed")},
        {503, State::failure, QStringLiteral("503"), QStringLiteral("503")},
    };
    for (const auto& [status, state, badgeText, statusText] : cases) {
        const CapturedRequest made = request(QStringLiteral("https://a.test/"), status, state);
        EXPECT_EQ(MacDebugNetworkView::badge(made).first, badgeText);
        EXPECT_EQ(MacDebugNetworkView::statusText(made), statusText);
    }
}

// The list follows the capture; search looks in URL, host and method; Clear drops the selection
// and every request.
TEST(NetworkCaptureTest, TheViewListsSearchesSelectsAndClears)
{
    NetworkCapture capture;
    // The view is built on the still empty capture, so the rows seen later must come from
    // following its changes. Declared second, it is also destroyed before the capture.
    MacDebugNetworkView view(capture);
    view.resize(900, 560);
    const auto emptyText = [&view] {
        return view.findChild<QWidget*>(QStringLiteral("debug-network.empty"))->findChild<QLabel*>(QStringLiteral("debug.empty-text"))->text();
    };
    EXPECT_EQ(emptyText(), QStringLiteral("No requests captured yet"));
    CapturedRequest failed = request(QStringLiteral("https://api.test/v1/threads"), 503, CapturedRequest::State::failure);
    failed.errorDescription = QStringLiteral("The server is unavailable.");
    failed.responseHeaders = CapturedRequest::Headers{{QStringLiteral("Retry-After"), QStringLiteral("5")}};
    // Recorded before the failed request, so this one ends up as the second row.
    capture.record(request(QStringLiteral("https://cdn.test/pic.png"), 200, CapturedRequest::State::success));
    capture.record(failed);
    // Newest first: each row its badge in the status's colour over its path.
    const auto rows = [&view] { return view.findChildren<NetworkRequestRow*>(QStringLiteral("debug-network.row")); };
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows()[0]->badgeText(), QStringLiteral("503"));
    EXPECT_EQ(rows()[0]->badgeColour(), Palette::red());
    EXPECT_EQ(rows()[0]->where(), QStringLiteral("/v1/threads"));
    EXPECT_EQ(rows()[1]->badgeColour(), Palette::successGreen());
    EXPECT_FALSE(rows()[0]->isSelected());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("debug-network.count"))->text(), QStringLiteral("2 requests"));

    // Selecting the failed request fills the detail pane that the checks below read, and the
    // selection must reach accessibility tools too.
    rows()[0]->click();
    EXPECT_TRUE(rows()[0]->isSelected());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(rows()[0])->state().selected);
    // Gathers the labels afresh on each call, because the detail pane changes with the selection
    // and the search.
    const auto texts = [&view] {
        QStringList all;
        for (const QLabel* label : view.findChild<QWidget*>(QStringLiteral("debug-network.detail"))->findChildren<QLabel*>())
            all.append(label->text());
        return all;
    };
    QStringList metaTexts;
    for (const QLabel* part : view.findChild<QWidget*>(QStringLiteral("debug-network.meta"))->findChildren<QLabel*>())
        metaTexts.append(part->text());
    // The bullets are labels of their own, so the meta line has five parts. The gap check further
    // down relies on that.
    EXPECT_EQ(metaTexts, (QStringList{"GET", "\u2022", "503", "\u2022", "42 ms"}));
    EXPECT_TRUE(texts().contains(QStringLiteral("RESPONSE HEADERS")));
    const auto* headers = view.findChild<QLabel*>(QStringLiteral("debug-network.headers"));
    ASSERT_TRUE(headers);
    // The header label holds rich text: the name in bold with its colon, then a non-breaking space
    // and the value.
    EXPECT_TRUE(headers->text().contains(QStringLiteral("<span style=\"font-weight:600\">Retry-After:</span>&nbsp;5")));
    // This request was given no request headers and no bodies, and a section without content says
    // so.
    EXPECT_TRUE(texts().contains(QStringLiteral("None")));
    test::screenshotsLightAndDark(view, QStringLiteral("debug-network"));

    // The URL stands 4 over its meta line, which stands 16 over the first section.
    view.show();
    // Positions are read below, so the window is shown and its pending events handled first, which
    // lets the layout settle.
    QApplication::processEvents();
    const auto top = [&view](const char* name) {
        const QWidget* widget = view.findChild<QWidget*>(QLatin1String(name));
        return widget ? widget->mapTo(&view, QPoint()).y() : -1;
    };
    const QWidget* url = view.findChild<QWidget*>(QStringLiteral("debug-network.url"));
    const QWidget* meta = view.findChild<QWidget*>(QStringLiteral("debug-network.meta"));
    ASSERT_TRUE(url && meta);
    // Top of the meta line minus the bottom edge of the URL, both measured in the view's
    // coordinates.
    EXPECT_EQ(top("debug-network.meta") - (top("debug-network.url") + url->height()), 4);
    const QList<QLabel*> parts = meta->findChildren<QLabel*>();
    // Starts at 1 because each part is measured against the right edge of the one before it.
    for (qsizetype i = 1; i < parts.size(); ++i)
        EXPECT_EQ(parts[i]->x() - (parts[i - 1]->x() + parts[i - 1]->width()), 8) << i;
    // The failed request has an error description, so the error section is the first one below the
    // meta line.
    const QLabel* error = nullptr;
    for (const QLabel* label : view.findChild<QWidget*>(QStringLiteral("debug-network.detail"))->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("ERROR"))
            error = label;
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->mapTo(&view, QPoint()).y() - (top("debug-network.meta") + meta->height()), 16);

    auto* search = view.findChild<QLineEdit*>(QStringLiteral("debug-network.search"));
    // Upper case still matches the host cdn.test. The selected request is filtered out by this, so
    // the detail pane falls back to its prompt.
    search->setText(QStringLiteral("CDN"));
    EXPECT_EQ(view.filteredTasks().size(), 1u);
    EXPECT_TRUE(texts().contains(QStringLiteral("Select a request to inspect it")));
    search->setText(QStringLiteral("nowhere"));
    EXPECT_EQ(emptyText(), QStringLiteral("No results for \"nowhere\""));
    // Blanks alone count as no search, so both requests are back.
    search->setText(QStringLiteral("  "));
    EXPECT_EQ(view.filteredTasks().size(), 2u);

    // Clear empties the capture itself, not just the list on screen, and the button is disabled
    // once nothing is left to clear.
    view.findChild<QPushButton*>(QStringLiteral("debug-network.clear"))->click();
    EXPECT_TRUE(capture.requests().empty());
    EXPECT_TRUE(texts().contains(QStringLiteral("Select a request to inspect it")));
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("debug-network.clear"))->isEnabled());
}

} // namespace
} // namespace keldra
