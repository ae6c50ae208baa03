/*
 * Runs MacDebugNetworkView::preview over a table of optional bodies and compares the results with
 * the expected optional texts. A missing or empty body gives no preview, valid UTF-8 gives its
 * text, cut after 20000 characters with a note, and anything else gives a byte count.
 */
#include "logging/views/MacDebugNetworkView.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The total is the length of the whole body in characters, not of the part left out.
QString truncatedNote(int total)
{
    return QStringLiteral("\n… truncated (%1 chars total)").arg(total);
}

TEST(MacDebugNetworkViewTest, PreviewShowsTextUpToTheLimitAndNamesWhatItCannotShow)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> body;
        std::optional<QString> preview;
    };
    const QByteArray limit = QByteArray("a").repeated(20000);
    // Three bytes and two QChars, yet one character to the reader, so 20000 of them fill the limit
    // with 40000 QChars.
    const QString acute = QString::fromUtf8("e\xcc\x81");
    // The limit counts characters, not bytes: 19999 letters and one emoji make 20000, and the b
    // after them is cut. Validity is judged over the whole body, even past the limit, as the bad
    // byte after 30000 letters shows.
    const Case cases[] = {
        {"no body", std::nullopt, std::nullopt},
        {"empty body", QByteArray(), std::nullopt},
        {"short text", QByteArray(R"({"ok":true})"), QStringLiteral(R"({"ok":true})")},
        {"text holding a NUL", QByteArray("a\0b", 3), QString::fromUtf8("a\0b", 3)},
        {"exactly the limit", limit, QString::fromLatin1(limit)},
        {"one over the limit", limit + "b", QString::fromLatin1(limit) + truncatedNote(20001)},
        {"two-byte characters count once", QByteArray("\xc3\xa9").repeated(20001),
         QString(20000, QChar(0xE9)) + truncatedNote(20001)},
        {"a character beyond the basic plane is never split", QByteArray("a").repeated(19999) + "\xf0\x9f\x98\x80" "b",
         QString(19999, u'a') + QString::fromUtf8("\xf0\x9f\x98\x80") + truncatedNote(20001)},
        {"a letter with its combining mark is one character", QByteArray("e\xcc\x81").repeated(20001),
         acute.repeated(20000) + truncatedNote(20001)},
        {"invalid byte", QByteArray("\xff"), QStringLiteral("<binary, 1 bytes>")},
        {"sequence cut short", QByteArray("abc\xe2\x82"), QStringLiteral("<binary, 5 bytes>")},
        {"overlong encoding", QByteArray("\xc0\xaf"), QStringLiteral("<binary, 2 bytes>")},
        {"encoded surrogate", QByteArray("\xed\xa0\x80"), QStringLiteral("<binary, 3 bytes>")},
        {"long text spoilt by its last byte", QByteArray("a").repeated(30000) + "\xff",
         QStringLiteral("<binary, 30001 bytes>")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(MacDebugNetworkView::preview(test.body), test.preview);
    }
}

} // namespace
} // namespace keldra
