/*
 * Checks that WrittenURL splits a URL's text into scheme, host and path without changing what it
 * keeps: letter case and percent escapes stay as typed, while user info, port, query and fragment
 * show up in none of the three parts.
 */
#include "core/WrittenURL.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(WrittenURLTest, KeepsSchemeHostAndPathAsWritten)
{
    const struct {
        const char* text;
        const char* scheme;
        const char* host;
        const char* path;
    } cases[] = {
        {"AI.KeldraApp.Mac://Digest/2025-03-14?listen=1#top", "AI.KeldraApp.Mac", "Digest", "/2025-03-14"},
        {"ai.keldraapp.mac:digest/2025-03-14", "ai.keldraapp.mac", "", "digest/2025-03-14"},
        {"ai.keldraapp.mac:///digest", "ai.keldraapp.mac", "", "/digest"},
        {"HTTPS://User:Pw@App.Example.COM:8443/App/x%2Fy?q=/z", "HTTPS", "App.Example.COM", "/App/x%2Fy"},
        {"http://[::1]:80/a", "http", "[::1]", "/a"},
        {"ai.keldraapp.mac://chat", "ai.keldraapp.mac", "chat", ""},
        {"ai.keldraapp.mac://threads?play=x/y", "ai.keldraapp.mac", "threads", ""},
        {"/digest/2025-03-14", "", "", "/digest/2025-03-14"},
        {"1ab://x/y", "", "", "1ab://x/y"},
    };
    for (const auto& c : cases) {
        const WrittenURL url(QString::fromUtf8(c.text));
        EXPECT_EQ(url.scheme(), QString::fromUtf8(c.scheme)) << c.text;
        EXPECT_EQ(url.host(), QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(url.path(), QString::fromUtf8(c.path)) << c.text;
        EXPECT_EQ(url.text(), QString::fromUtf8(c.text));
    }
}

TEST(WrittenURLTest, IsValidOnlyForAStrictlyWellFormedURL)
{
    // "%20" is a complete escape, whereas "%zz" has no hexadecimal digits and a raw space must be
    // escaped, so the next two texts are refused.
    EXPECT_TRUE(WrittenURL(QStringLiteral("ai.keldraapp.mac://threads/a%20b")).isValid());
    EXPECT_FALSE(WrittenURL(QStringLiteral("ai.keldraapp.mac://threads/a%zz")).isValid());
    EXPECT_FALSE(WrittenURL(QStringLiteral("ai.keldraapp.mac://chat/a b")).isValid());
    EXPECT_FALSE(WrittenURL(QString()).isValid());
    EXPECT_FALSE(WrittenURL().isValid());
}

} // namespace
} // namespace keldra
