/*
 * Fixes which URLs DigestLink::fromURL and ThreadLink::fromURL accept and what they read from
 * them, with one table for each. Both take the web host as an argument and answer a refused link
 * with an empty optional. The last test covers the pending digest request, which is static state
 * and so stays set until it is taken.
 */
#include "core/ThreadLink.h"
#include "core/DigestLink.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QString web = QStringLiteral("keldraapp.ai");

TEST(AppLinksTest, DigestLinksByTheirAcceptedAndRefusedForms)
{
    // The URL stays a C string so that a failing check can print it as it was written.
    struct Case {
        const char* url;
        std::optional<DigestLink> expected;
    };
    // One leading app or open is skipped, so open/digest/2025-03-14 is read while
    // open/app/digest/2025-03-14 is refused. Scheme and web host ignore case, but digest, app and
    // open do not. A subdomain such as app.keldraapp.ai passes, and notkeldraapp.ai fails because
    // no dot comes before the host. The date is checked for its shape alone: 2025-19-40 passes and
    // 2024-5-31 does not. One listen=1 among repeated items is enough.
    const Case cases[] = {
        {"https://keldraapp.ai/digest/2025-03-14", DigestLink{"2025-03-14", false}},
        {"https://keldraapp.ai/app/digest/2025-03-14?listen=1", DigestLink{"2025-03-14", true}},
        {"http://app.keldraapp.ai/open/digest/2025-03-14", DigestLink{"2025-03-14", false}},
        {"HTTPS://KELDRAAPP.AI/digest/2025-03-14", DigestLink{"2025-03-14", false}},
        {"ai.keldraapp.mac://digest/2025-03-14?listen=1", DigestLink{"2025-03-14", true}},
        {"ai.keldraapp.mac://app/digest/2025-03-14", DigestLink{"2025-03-14", false}},
        {"ai.keldraapp.ios://open/digest/2025-03-14?listen=0", DigestLink{"2025-03-14", false}},
        {"AI.KELDRAAPP.MAC://digest/2025-03-14", DigestLink{"2025-03-14", false}},
        {"ai.keldraapp.mac:///digest/2025-03-14", DigestLink{"2025-03-14", false}},
        {"ai.keldraapp.mac:digest/2025-19-40", DigestLink{"2025-19-40", false}},
        {"ai.keldraapp.mac://digest/2025-03-14?listen=true", DigestLink{"2025-03-14", false}},
        {"ai.keldraapp.mac://digest/2025-03-14?listen=0&listen=1", DigestLink{"2025-03-14", true}},
        {"ai.keldraapp.mac://digest/2024-5-31", std::nullopt},
        {"ai.keldraapp.mac://digest/20250314", std::nullopt},
        {"ai.keldraapp.mac://open/app/digest/2025-03-14", std::nullopt},
        {"ai.keldraapp.mac://app/app/digest/2025-03-14", std::nullopt},
        {"ai.keldraapp.mac://digest/2025-03-14/more", std::nullopt},
        {"ai.keldraapp.mac://digest", std::nullopt},
        {"ai.keldraapp.mac://app", std::nullopt},
        {"ai.keldraapp.mac://x/Digest/2025-03-14", std::nullopt},
        {"ai.keldraapp.mac://Digest/2025-03-14", std::nullopt},
        {"ai.keldraapp.mac://DIGEST/2025-03-14", std::nullopt},
        {"ai.keldraapp.mac://APP/digest/2025-03-14", std::nullopt},
        {"ai.keldraapp.ios://Open/digest/2025-03-14", std::nullopt},
        {"https://keldraapp.ai/Digest/2025-03-14", std::nullopt},
        {"ai.keldraapp.mac://user@digest:99/2025-03-14", DigestLink{"2025-03-14", false}},
        {"https://keldraapp.ai.evil.example/digest/2025-03-14", std::nullopt},
        {"https://notkeldraapp.ai/digest/2025-03-14", std::nullopt},
        {"ftp://keldraapp.ai/digest/2025-03-14", std::nullopt},
        {"/digest/2025-03-14", std::nullopt},
    };
    // An empty optional equals only another empty one, so a refused row fails if its link is
    // accepted, whatever was read from it.
    for (const Case& c : cases)
        EXPECT_EQ(DigestLink::fromURL(QString::fromUtf8(c.url), web), c.expected) << c.url;
}

TEST(AppLinksTest, ThreadLinksByTheirAcceptedAndRefusedForms)
{
    struct Case {
        const char* url;
        std::optional<ThreadLink> expected;
    };
    // Unlike a digest link, a web thread link needs the app or open prefix, and parts after the ID
    // are ignored. The path is split before it is decoded, so a%2Fb is the single ID a/b. Escapes
    // that are malformed (%zz) or not valid UTF-8 (%FF, a lone %C3) refuse the whole link. Empty
    // parts are skipped, as in threads//t1, but an ID of one space is kept. The flag needs an item
    // that is exactly play=briefing, wherever it stands among repeats.
    const Case cases[] = {
        {"ai.keldraapp.mac://threads/t1", ThreadLink{"t1", false}},
        {"ai.keldraapp.ios://app/threads/t1", ThreadLink{"t1", false}},
        {"ai.keldraapp.mac://threads/t1?play=briefing", ThreadLink{"t1", true}},
        {"ai.keldraapp.mac://threads/t1?play=other&play=briefing", ThreadLink{"t1", true}},
        {"ai.keldraapp.mac://threads/t1?play", ThreadLink{"t1", false}},
        {"ai.keldraapp.mac://threads/a%20b/ignored", ThreadLink{"a b", false}},
        {"https://keldraapp.ai/app/threads/t1", ThreadLink{"t1", false}},
        {"HTTPS://App.KeldraApp.AI/open/threads/t1?play=briefing", ThreadLink{"t1", true}},
        {"https://keldraapp.ai/threads/t1", std::nullopt},
        {"https://keldraapp.ai/App/threads/t1", std::nullopt},
        {"https://keldraapp.ai/app/Threads/t1", std::nullopt},
        {"https://evilkeldraapp.ai/app/threads/t1", std::nullopt},
        {"ai.keldraapp.mac://threads", std::nullopt},
        {"ai.keldraapp.mac://threads/%20", ThreadLink{" ", false}},
        {"mailto:threads/t1", std::nullopt},
        {"ai.keldraapp.mac://threads/a%2Fb", ThreadLink{"a/b", false}},
        {"https://keldraapp.ai/app/threads/a%2Fb", ThreadLink{"a/b", false}},
        {"ai.keldraapp.mac://threads/caf%C3%A9", ThreadLink{"caf\u00e9", false}},
        {"ai.keldraapp.mac://threads/a%FFb", std::nullopt},
        {"ai.keldraapp.mac://threads/a%C3", std::nullopt},
        {"ai.keldraapp.mac://threads/a%zz", std::nullopt},
        {"https://keldraapp.ai/app/threads/a%zz", std::nullopt},
        {"ai.keldraapp.mac://Threads/t1", std::nullopt},
        {"ai.keldraapp.mac://APP/threads/t1", std::nullopt},
        {"AI.KELDRAAPP.MAC://threads/t1", ThreadLink{"t1", false}},
        {"https://keldraapp.ai/app/threads/abc/more?play=briefing", ThreadLink{"abc", true}},
        {"ai.keldraapp.mac://app/threads/abc/more/and/more", ThreadLink{"abc", false}},
        {"ai.keldraapp.mac://threads//t1", ThreadLink{"t1", false}},
        {"http://www.keldraapp.ai/open/threads/t1", ThreadLink{"t1", false}},
        {"https://keldraapp.ai/app/threads", std::nullopt},
        {"https://keldraapp.ai/app/threads/", std::nullopt},
        {"https://keldraapp.ai/open/app/threads/t1", std::nullopt},
        {"https://keldraapp.ai.evil.example/app/threads/t1", std::nullopt},
        {"https:///app/threads/t1", std::nullopt},
        {"ai.keldraapp.other://threads/t1", std::nullopt},
        {"ai.keldraapp.mac://memories/t1", std::nullopt},
        {"ai.keldraapp.mac://threads/t1?play=Briefing", ThreadLink{"t1", false}},
        {"ai.keldraapp.mac://threads/t1?play=briefing&play=x", ThreadLink{"t1", true}},
        {"ai.keldraapp.mac://threads/t1?Play=briefing", ThreadLink{"t1", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadLink::fromURL(QString::fromUtf8(c.url), web), c.expected) << c.url;
}

TEST(AppLinksTest, APendingDigestRequestIsReplacedAndTakenOnce)
{
    // There is one slot and no queue: the second call overwrites the first, so the link for
    // 2025-03-14 is never handed out.
    DigestLink::setPending({"2025-03-14", false});
    DigestLink::setPending({"2025-03-15", true});
    EXPECT_EQ(DigestLink::takePending(), (DigestLink{"2025-03-15", true}));
    // Taking empties the slot, so a request cannot be acted on twice, and none is left for a later
    // test.
    EXPECT_EQ(DigestLink::takePending(), std::nullopt);
}

} // namespace
} // namespace keldra
