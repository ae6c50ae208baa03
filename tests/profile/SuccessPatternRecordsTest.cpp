/*
 * Checks how Success Pattern records are read from JSON, how a review is written back as a request
 * body, and how an observation's id and an application's label are derived. The decoding tests
 * build their input from one shared summary fragment and pass it through a helper that turns a
 * decoding error into an empty optional, so a refused text is simply a false value.
 */
#include "api/models/SuccessPattern.h"
#include "core/DecodingError.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// Has no braces of its own, so it can stand inside a list entry as well as at the head of a
// detail.
const char summary[] = R"("id":"p1","version":7,"lifecycle":"active","statement":"s","applicability":"","refined":false,)"
                       R"("hasPendingRevision":false,"supportingMatters":2,"conflictingMatters":0,"supported":true)";

// The extra text goes in behind the last key and must bring its own leading comma. The observation
// replaces the whole default object, which has a null threadSubject and a startMs of 0.
std::string detailWith(const std::string& extra, const std::string& observation = R"({"episodeId":"e","threadId":"t",)"
                       R"("threadSubject":null,"approach":"a","development":"d","developmentKind":"k","stance":"supports",)"
                       R"("interpretation":"i","sources":[{"sourceType":"memory","sourceId":"m","startMs":0,"availability":"available"}]})")
{
    return std::string("{") + summary + R"(,"interpretation":{"statement":"s","applicability":"","observations":[)" + observation
        + R"(]},"applications":[])" + extra + "}";
}

// Only a DecodingError becomes an empty result; anything else thrown passes through and fails the
// test.
template <class T>
std::optional<T> decoded(const std::string& text)
{
    try {
        return json::JsonCoder<T>::decode(json::parse(QByteArray::fromStdString(text)));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

TEST(SuccessPatternRecordsTest, ListsDecodeStrictly)
{
    const auto list = decoded<SuccessPatternList>(std::string(R"({"collectionRevision":1,"refresh":{"status":"idle"},"patterns":[{)")
                                                  + summary + "}]}");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->patterns.at(0).applicability, QString());
    EXPECT_EQ(list->patterns.at(0).lifecycle, SuccessPatternLifecycle::active);
    EXPECT_TRUE(decoded<SuccessPatternList>(R"({"collectionRevision":1,"refresh":{"status":"idle"},"patterns":[]})"));
    // An empty patterns array is a valid list, but a list without the key is refused.
    EXPECT_FALSE(decoded<SuccessPatternList>(R"({"collectionRevision":1,"refresh":{"status":"idle"}})"));
    std::string unknown = std::string(R"({"collectionRevision":1,"refresh":{"status":"idle"},"patterns":[{)") + summary + "}]}";
    // Eight characters are the six letters of the word and its two quotes, so the rest of the text
    // stays as it was.
    unknown.replace(unknown.find("\"active\""), 8, "\"paused\"");
    EXPECT_FALSE(decoded<SuccessPatternList>(unknown)) << "one unknown lifecycle fails the whole list";
}

TEST(SuccessPatternRecordsTest, DetailsTakeMissingAndNullOptionalsAlike)
{
    const auto plain = decoded<SuccessPatternDetail>(detailWith(""));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->pending);
    EXPECT_EQ(plain->interpretation.observations.at(0).threadSubject, std::nullopt);
    EXPECT_EQ(plain->interpretation.observations.at(0).sources.at(0).startMs, 0) << "zero is a value";
    // The plain text has no pending key at all, and an explicit null must decode to an equal
    // record.
    EXPECT_EQ(decoded<SuccessPatternDetail>(detailWith(R"(,"pending":null)")), plain);
    // A null threadId makes the whole detail fail, while a null threadSubject was accepted above.
    EXPECT_FALSE(decoded<SuccessPatternDetail>(detailWith("", R"({"episodeId":"e","threadId":null,"approach":"a",)"
        R"("development":"d","developmentKind":"k","stance":"s","interpretation":"i","sources":[]})")));
}

TEST(SuccessPatternRecordsTest, ReviewBodiesCarryOnlyTheirKeys)
{
    // The bodies are compared as dumped text, so the order of the keys counts too. Refine passes
    // its words on unchanged, spaces included, and still sends an empty applicability.
    const struct {
        SuccessPatternReview review;
        const char* json;
    } cases[] = {
        {{SuccessPatternReview::Kind::keep}, R"({"action":"keep","expectedVersion":7})"},
        {{SuccessPatternReview::Kind::dismiss}, R"({"action":"dismiss","expectedVersion":7})"},
        {{SuccessPatternReview::Kind::acceptRevision}, R"({"action":"accept_revision","expectedVersion":7})"},
        {{SuccessPatternReview::Kind::rejectRevision}, R"({"action":"reject_revision","expectedVersion":7})"},
        {SuccessPatternReview::refine(" Mine ", ""), R"({"action":"refine","expectedVersion":7,"statement":" Mine ","applicability":""})"},
    };
    for (const auto& c : cases) {
        json::Json j;
        to_json(j, c.review.body(7));
        EXPECT_EQ(j.dump(), c.json);
    }
}

TEST(SuccessPatternRecordsTest, DerivedIdentityAndLabels)
{
    SuccessPatternObservation observation;
    observation.stance = QStringLiteral("supports");
    observation.threadId = QStringLiteral("t");
    observation.episodeId = QStringLiteral("e");
    // The id ends with the first 40 characters of the approach as a reader counts them. Here these
    // are 39 letters plus an e with a combining accent, 41 code units in all; a cut at 40 units
    // would lose the accent.
    observation.approach = QString(39, u'a') + QStringLiteral("e\u0301xtra");
    EXPECT_EQ(observation.id(), QStringLiteral("supports|t|e|") + QString(39, u'a') + QStringLiteral("e\u0301"))
        << "forty user-perceived characters";

    // A known work kind decides the label even when a host is named. The match is exact, so
    // "Draft" is not "draft" and falls through to the host's name, then to "your assistant" for a
    // host without one, and to plain "Work" when no host reported it.
    const struct {
        const char* workKind;
        const char* reportedBy;
        std::optional<QString> host;
        const char* label;
    } cases[] = {
        {"recommendation", "host", QStringLiteral("Claude"), "Suggested action"},
        {"plan", "keldra", std::nullopt, "Task plan"},
        {"action", "keldra", std::nullopt, "Action"},
        {"draft", "keldra", std::nullopt, "Draft"},
        {"Draft", "host", QStringLiteral("Cursor"), "Work by Cursor"},
        {"summary", "host", std::nullopt, "Work by your assistant"},
        {"summary", "keldra", std::nullopt, "Work"},
    };
    for (const auto& c : cases) {
        SuccessPatternApplication application;
        application.workKind = QString::fromLatin1(c.workKind);
        application.reportedBy = QString::fromLatin1(c.reportedBy);
        application.host = c.host;
        EXPECT_EQ(application.workLabel(), QString::fromLatin1(c.label)) << c.workKind;
    }
}

} // namespace
