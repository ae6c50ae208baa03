/*
 * Checks the email capabilities, how they are kept in Defaults, and the highlight request and
 * reply. Capabilities are stored to a temporary file and read back through a second Defaults
 * object, then replaced with broken data that must read as nothing stored. A highlight reply is
 * used in two steps: applies decides whether it belongs to the revision at hand, and
 * validHighlights keeps the ranges whose quote matches the body. Ranges that do not fit are
 * dropped singly, whereas a highlight that does not decode fails the reply.
 */
#include "RecordDecoding.h"
#include "StrictRecordChecks.h"

#include "api/models/EmailCapabilities.h"
#include "api/models/EmailHighlight.h"
#include "core/Defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(EmailCapabilityRecordsTest, CapabilitiesDecodeStrictlyAndRoundTrip)
{
    // The first list holds the keys that must be present and the second the ones that may be
    // missing.
    expectStrictKeys<EmailCapabilities>(R"({"native":true,"semantic":false,"interest":true,"highlights":true})",
                                        {"native", "semantic", "interest"}, {"highlights"});
    const auto withoutHighlights = decodeRecord<EmailCapabilities>(R"({"native":true,"semantic":true,"interest":false})");
    EXPECT_FALSE(withoutHighlights.highlights);
    // An absent highlights flag counts as not offered, the same as an explicit false, but it stays
    // absent when encoded.
    EXPECT_FALSE(withoutHighlights.offersHighlights());
    EXPECT_EQ(encodeRecord(withoutHighlights), R"({"native":true,"semantic":true,"interest":false})");
    EXPECT_FALSE(decodeRecord<EmailCapabilities>(R"({"native":true,"semantic":true,"interest":false,"highlights":false})")
                     .offersHighlights());
}

TEST(EmailCapabilityRecordsTest, StoredCapabilitiesReadBackEqual)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    // Nothing has been stored in the new folder yet, so the result is empty rather than a set of
    // false flags.
    EXPECT_FALSE(EmailCapabilities::stored(defaults));
    // The second value has no highlights flag, which checks that an absent flag is still absent
    // after storing.
    for (const EmailCapabilities& value : {EmailCapabilities{true, false, true, true}, EmailCapabilities{false, true, false, {}}}) {
        value.store(defaults);
        // A new Defaults is opened on the same file, so the value must have reached the disk and
        // not just the first object's memory.
        EXPECT_EQ(EmailCapabilities::stored(Defaults(defaults.filePath())), value);
    }
    for (const char* broken : {R"({"native":true,"semantic":true})", "[1]", "{"}) {
        // This overwrites the valid value stored by the loop above, so an empty result shows that
        // the broken bytes were read and refused. They are an object without interest, an array
        // and a cut-off object.
        defaults.setData(QStringLiteral("emails.capabilities.v1"), QByteArray(broken));
        EXPECT_FALSE(EmailCapabilities::stored(defaults)) << broken;
    }
    // A text is not the stored form.
    defaults.setString(QStringLiteral("emails.capabilities.v1"), QStringLiteral(R"({"native":true,"semantic":true,"interest":true})"));
    // The JSON has the three required keys and would decode, so it is the kind of stored value
    // that makes this fail.
    EXPECT_FALSE(EmailCapabilities::stored(defaults));
}

TEST(EmailCapabilityRecordsTest, HighlightRecordsDecodeStrictly)
{
    EmailHighlightRequest request{{QStringLiteral("a1"), QStringLiteral("m9")}, QStringLiteral("rev-1"),
                                  QStringLiteral("budget")};
    EXPECT_EQ(encodeRecord(request),
              R"({"ref":{"accountId":"a1","messageId":"m9"},"bodyRevision":"rev-1","query":"budget"})");

    expectStrictKeys<EmailHighlight>(R"({"start":0,"end":4,"quote":"Budg"})", {"start", "end", "quote"}, {});
    expectStrictKeys<EmailHighlightResponse>(
        R"({"state":"ok","bodyRevision":"rev-1","highlights":[{"start":0,"end":4,"quote":"Budg"}]})", {"state"},
        {"bodyRevision", "highlights"});
    // One bad highlight fails the reply.
    EXPECT_FALSE(tryDecodeRecord<EmailHighlightResponse>(
        R"({"state":"ok","highlights":[{"start":0,"end":4,"quote":"Budg"},{"start":1.5,"end":4,"quote":"x"}]})"));
}

TEST(EmailCapabilityRecordsTest, RepliesApplyOnlyToTheRevisionShown)
{
    // A reply without highlights can still apply, and it then yields an empty list.
    const auto reply = decodeRecord<EmailHighlightResponse>(R"({"state":"ok","bodyRevision":"r1"})");
    EXPECT_TRUE(reply.applies(QStringLiteral("r1"), QStringLiteral("r1")));
    EXPECT_TRUE(reply.validHighlights(QStringLiteral("body")).empty());
    EXPECT_FALSE(reply.applies(QStringLiteral("r2"), QStringLiteral("r2")));
    // Both arguments have to equal the reply's revision, so one match is not enough.
    EXPECT_FALSE(reply.applies(QStringLiteral("r1"), QStringLiteral("r2")));
    // A reply that names no revision never applies, and one whose state is stale does not apply
    // even when the revisions agree.
    EXPECT_FALSE(decodeRecord<EmailHighlightResponse>(R"({"state":"ok"})").applies(QStringLiteral("r1"), QStringLiteral("r1")));
    EXPECT_FALSE(decodeRecord<EmailHighlightResponse>(R"({"state":"stale","bodyRevision":"r1"})")
                     .applies(QStringLiteral("r1"), QStringLiteral("r1")));
}

// Positions count UTF-16 units: a character outside the basic plane is two of them.
TEST(EmailCapabilityRecordsTest, HighlightsFitTheBodyOrAreDropped)
{
    // The emoji takes positions 3 and 4, team is 6 to 9, due is 19 to 21, the lone surrogate is 22
    // and the exclamation mark is 23. The end of a range is exclusive, so team is 6 to 10.
    const QString body = QStringLiteral("Hi \U0001F389 team, budget due") + QChar(0xD800) + QStringLiteral("!");
    // Beyond the good ranges, the cases cover a quote that differs in case, an empty range, a
    // reversed one, a negative start and an end of 25 in a body of 24. The raw half 0xD83C is
    // refused although it is the very unit at position 3, because the body's half is compared as
    // U+FFFD.
    const struct {
        qint64 start;
        qint64 end;
        QString quote;
        bool valid;
    } cases[] = {
        {0, 2, QStringLiteral("Hi"), true},
        {3, 5, QStringLiteral("\U0001F389"), true},
        {6, 10, QStringLiteral("team"), true},
        {3, 4, QString(QChar(QChar::ReplacementCharacter)), true}, // half a pair reads as U+FFFD
        {22, 24, QString(QChar(QChar::ReplacementCharacter)) + QStringLiteral("!"), true},
        {3, 4, QString(QChar(0xD83C)), false},
        {6, 10, QStringLiteral("Team"), false},
        {4, 4, QString(), false},
        {5, 3, QString(), false},
        {-1, 2, QStringLiteral("Hi"), false},
        {19, 25, QStringLiteral("due\uFFFD!?"), false},
    };
    // The ranges above rely on this length. If the literal were encoded differently, the test
    // stops here instead of reporting wrong offsets.
    ASSERT_EQ(body.size(), 24);
    // The list has to exist, though empty, because the loop appends to it through the optional.
    EmailHighlightResponse reply{QStringLiteral("ok"), QStringLiteral("r1"), std::vector<EmailHighlight>{}};
    std::vector<EmailHighlight> expected;
    for (const auto& c : cases) {
        const EmailHighlight highlight{c.start, c.end, c.quote};
        EXPECT_EQ(highlight.isValid(body), c.valid) << c.start << ".." << c.end;
        reply.highlights->push_back(highlight);
        if (c.valid)
            expected.push_back(highlight);
    }
    // The valid highlights must come back in their original order, with nothing else removed or
    // changed.
    EXPECT_EQ(reply.validHighlights(body), expected);
}

} // namespace
