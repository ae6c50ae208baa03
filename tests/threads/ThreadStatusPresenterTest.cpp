/*
 * Checks how a decoded thread status, a list of timeline entries and a calendar become the text
 * that a status card shows and speaks. Cases are written as JSON and decoded first, so a change in
 * decoding can fail them too. The calendar's zone and locale decide how dates read, while the
 * entries decide the order and names of the evidence links.
 */
#include "threads/ThreadStatusPresenter.h"

#include "api/models/APIThreadStatus.h"
#include "core/JsonCoder.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Entry = ThreadTimelineBuilder::Entry;
using Kind = ThreadStatusPresenter::Kind;
using Link = ThreadStatusPresenter::EvidenceLink;
using NextStep = ThreadStatusPresenter::NextStep;
using Presentation = ThreadStatusPresenter::Presentation;
using namespace std::chrono_literals;

APIThreadStatus status(const char* json)
{
    return json::JsonCoder<APIThreadStatus>::decode(json::parse(QByteArray(json)));
}

// Noon UTC by default, so dec(3) still falls on Dec 3 in zones less than twelve hours from UTC.
Timestamp dec(int day, std::chrono::hours hour = 12h)
{
    return Timestamp{std::chrono::sys_days{std::chrono::year{2026} / 12 / day} + hour};
}

// Keeps a missing subject (nullopt) apart from a present one without text (QString()); the
// evidence test expects the title Email for both.
APIEmailMetadata mail(std::optional<QString> subject)
{
    APIEmailMetadata metadata;
    metadata.subject = std::move(subject);
    return metadata;
}

// One of each source kind, in timeline order; "n4" has no date.
const std::vector<Entry> entries = {
    {"n1", QStringLiteral("Kickoff"), dec(1), APIThreadNodeMetadata(APIFileMetadata{}), std::nullopt},
    {"n2", std::nullopt, dec(3), APIThreadNodeMetadata(mail(QStringLiteral("Budget sign-off"))), std::nullopt},
    {"n3", std::nullopt, dec(5), APIThreadNodeMetadata(mail(QString())), std::nullopt},
    {"n4", std::nullopt, std::nullopt, APIThreadNodeMetadata(), std::nullopt},
    {"n5", std::nullopt, dec(9), APIThreadNodeMetadata(mail(std::nullopt)), std::nullopt},
};

// GoogleTest builds a new fixture for each TEST_F, so a test may change calendar without affecting
// the next one.
class ThreadStatusPresenterTest : public ::testing::Test {
protected:
    // Declared before calendar, which is given its address, so it is built first and destroyed
    // last.
    test::TestClock clock;
    ThreadTrackCalendar calendar{&clock, QTimeZone("UTC"), QLocale(QLocale::English, QLocale::UnitedStates)};
};

// An unknown state word such as stalled is shown as unclear, and unclear drops the likely next
// step even when the reply carries one, both from the card and from the spoken text.
TEST_F(ThreadStatusPresenterTest, ServerStatesBecomeTheirCardRecords)
{
    const NextStep you{"Reply to Dana", "You"};
    const struct {
        const char* json;
        Kind kind;
        QString label;
        std::optional<NextStep> nextStep;
        // Parts are joined by a full stop and a space, with none at the end. A part without a
        // value leaves no gap: waiting with a date but no step ends in "H. E. As of Dec 15, 2026".
        QString spoken;
    } cases[] = {
        {R"({"state":"ready_for_user","headline":"Dana asked","explanation":"She needs numbers",
             "likelyNextStep":{"text":"Reply to Dana","actor":"user"},"asOf":"2026-12-15T10:00:00Z"})",
         Kind::readyForUser, "Your move", you,
         "Next steps, Keldra's interpretation. Your move. Dana asked. She needs numbers. "
         "Likely next step, You: Reply to Dana. As of Dec 15, 2026"},
        {R"({"state":"waiting","headline":"H","explanation":"E",
             "likelyNextStep":{"text":"Legal replies","actor":"other"}})",
         Kind::waiting, "Waiting", NextStep{"Legal replies", "Someone else"},
         "Next steps, Keldra's interpretation. Waiting. H. E. Likely next step, Someone else: Legal replies"},
        {R"({"state":"waiting","headline":"H","explanation":"E","asOf":"2026-12-15"})", Kind::waiting, "Waiting",
         std::nullopt, "Next steps, Keldra's interpretation. Waiting. H. E. As of Dec 15, 2026"},
        {R"({"state":"unfolding","headline":"H","explanation":"E",
             "likelyNextStep":{"text":"The vote","actor":"external_event"}})",
         Kind::unfolding, "Still unfolding", NextStep{"The vote", "An outside event"},
         "Next steps, Keldra's interpretation. Still unfolding. H. E. Likely next step, An outside event: The vote"},
        {R"({"state":"resolved","headline":"H","explanation":"E"})", Kind::resolved, "Resolved", std::nullopt,
         "Next steps, Keldra's interpretation. Resolved. H. E"},
        {R"({"state":"unclear","headline":"H","explanation":"E","likelyNextStep":{"text":"Ask","actor":"user"}})",
         Kind::unclear, "Unclear", std::nullopt, "Next steps, Keldra's interpretation. Unclear. H. E"},
        {R"({"state":"stalled","headline":"H","explanation":"E","likelyNextStep":{"text":"Ask","actor":"user"}})",
         Kind::unclear, "Unclear", std::nullopt, "Next steps, Keldra's interpretation. Unclear. H. E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const APIThreadStatus server = status(c.json);
        const Presentation shown = ThreadStatusPresenter::present(server, entries, calendar);
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.label, c.label);
        // Compared with the decoded status because the server's wording must pass through
        // unchanged.
        EXPECT_EQ(shown.headline, server.headline);
        EXPECT_EQ(shown.explanation, server.explanation);
        EXPECT_EQ(shown.nextStep, c.nextStep);
        EXPECT_FALSE(shown.isDismissed);
        EXPECT_EQ(shown.accessibilityText(), c.spoken);
    }
}

TEST_F(ThreadStatusPresenterTest, AsOfReadsAsTheUsersCalendarDay)
{
    // At 23:30 UTC the zones disagree on the day: New York is at 18:30 on Dec 15, Tokyo at 08:30
    // on Dec 16. The zone must therefore be applied before the time of day is dropped.
    const APIThreadStatus late = status(R"({"state":"waiting","headline":"H","explanation":"E",
        "asOf":"2026-12-15T23:30:00Z"})");
    const struct {
        QTimeZone zone;
        QLocale locale;
        QString text;
    } cases[] = {
        {QTimeZone("UTC"), QLocale(QLocale::English, QLocale::UnitedStates), "As of Dec 15, 2026"},
        {QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates), "As of Dec 15, 2026"},
        {QTimeZone("Asia/Tokyo"), QLocale(QLocale::English, QLocale::UnitedStates), "As of Dec 16, 2026"},
        {QTimeZone("Asia/Tokyo"), QLocale(QLocale::English, QLocale::UnitedKingdom), "As of 16 Dec 2026"},
    };
    for (const auto& c : cases) {
        calendar.zone = c.zone;
        calendar.locale = c.locale;
        EXPECT_EQ(ThreadStatusPresenter::present(late, {}, calendar).asOfText, c.text) << c.zone.id().constData();
    }
}

// Links follow the order of entries, not of nodeIds, and a node cited by two units appears once:
// n5, n2 and n2, n1 give n1, n2, n5. Ids without an entry are skipped, and the undated n4 gets a
// title with no date behind it.
TEST_F(ThreadStatusPresenterTest, EvidenceFollowsTheTimelineOnceEach)
{
    const struct {
        const char* evidence;
        std::vector<Link> links;
    } cases[] = {
        {R"([{"unitId":"u1","nodeIds":["n5","n2"]},{"unitId":"u2","nodeIds":["n2","n1"]}])",
         {{"n1", "Recording \u00B7 Dec 1, 2026"}, {"n2", "Budget sign-off \u00B7 Dec 3, 2026"},
          {"n5", "Email \u00B7 Dec 9, 2026"}}},
        {R"([{"unitId":"u1","nodeIds":["n4","n3"]}])", {{"n3", "Email \u00B7 Dec 5, 2026"}, {"n4", "Source"}}},
        {R"([{"unitId":"u1","nodeIds":["gone","missing"]}])", {}},
        {R"([{"unitId":"u1","nodeIds":[]},{"unitId":"u2"}])", {}},
        {"[]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.evidence);
        // The opening literal leaves the object unclosed so that the case's array becomes the
        // value of evidence; the final brace closes it.
        const QByteArray json = QByteArray(R"({"state":"waiting","headline":"H","explanation":"E","evidence":)")
            + c.evidence + "}";
        const APIThreadStatus server = status(json.constData());
        EXPECT_EQ(ThreadStatusPresenter::evidenceLinks(server, entries, calendar), c.links);
        EXPECT_EQ(ThreadStatusPresenter::present(server, entries, calendar).evidence, c.links);
    }
}

// Hiding sets isDismissed and replaces the spoken text, while the other fields stay filled.
// Comparing the whole Presentation makes the test fail if hiding starts to clear one of them.
TEST_F(ThreadStatusPresenterTest, AHiddenStatusIsStillPresentedInFull)
{
    const APIThreadStatus hidden = status(R"({"state":"ready_for_user","headline":"H","explanation":"E",
        "likelyNextStep":{"text":"Reply","actor":"user"},"evidence":[{"unitId":"u","nodeIds":["n2"]}],
        "asOf":"2026-12-15T10:00:00Z","dismissed":true})");
    const Presentation shown = ThreadStatusPresenter::present(hidden, entries, calendar);
    EXPECT_EQ(shown,
        (Presentation{Kind::readyForUser, "Your move", "H", "E", NextStep{"Reply", "You"},
            QStringLiteral("As of Dec 15, 2026"), {{"n2", "Budget sign-off \u00B7 Dec 3, 2026"}}, true}));
    EXPECT_EQ(shown.accessibilityText(), "Next steps, status hidden");
}

} // namespace
} // namespace keldra
