/*
 * Checks how import records travel between JSON and their types, and how two formatting functions
 * word durations and stages. Small JSON builders give a valid record, each test changes one thing
 * about it, and the decode and encode helpers pass it through the type's JsonCoder. The rules kept
 * here are that a missing optional stays missing on the way back, that a broken required key
 * throws DecodingError, and that an unknown content kind is tolerated while an unknown draft kind
 * or state is not.
 */
#include "api/models/ImportDraft.h"
#include "api/models/ImportFormatting.h"
#include "api/models/ImportRequests.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <tuple>
#include <limits>

using namespace keldra;
using json::Json;

namespace {

// A draft with only its required keys.
Json bareDraft()
{
    // The tests below start from this record and add or remove keys, so it has to stay valid and
    // free of optional keys. An optional added here would break the checks for absent values.
    return Json{{"id", "imp-1"}, {"memoryId", "mem-1"}, {"kind", "audio"}, {"state", "preparing"}, {"attempt", 1},
        {"revision", 3}, {"title", "Standup"}, {"sourceName", "standup.m4a"}, {"sourceContentType", "audio/mp4"},
        {"byteCount", 2048}, {"notifyWhenReady", false}, {"createdAt", "2026-12-19T10:00:00Z"},
        {"updatedAt", "2026-12-19T10:01:00Z"}};
}

// Goes through the coder directly, so a DecodingError reaches the test unchanged.
template <class T>
T decode(const Json& j)
{
    return json::JsonCoder<T>::decode(j);
}

template <class T>
Json encode(const T& value)
{
    Json j;
    json::JsonCoder<T>::encode(j, value);
    return j;
}

// Key order carries no meaning.
nlohmann::json unordered(const Json& j)
{
    // nlohmann::json keeps object keys sorted, so writing the value out and parsing it again gives
    // both sides of a comparison the same order. This is needed where a test adds keys at the end
    // that the encoder writes elsewhere.
    return nlohmann::json::parse(j.dump());
}

// Comparing the whole set of names catches an extra key as well as a missing one, for example an
// unset optional sent as null.
std::set<std::string> keysOf(const Json& j)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : j.items())
        keys.insert(key);
    return keys;
}

TEST(ImportRecordsTest, DraftWithoutOptionalsDecodesAndRoundTripsWithTheSameKeys)
{
    const auto draft = decode<ImportDraft>(bareDraft());
    EXPECT_EQ(draft.kind, ImportKind::audio);
    EXPECT_EQ(draft.state, ImportDraftState::preparing);
    EXPECT_EQ(draft.revision, 3);
    EXPECT_FALSE(draft.publishedAt || draft.workspaceId || draft.phase || draft.progressPct || draft.error
                 || draft.durationSeconds || draft.lineCount || draft.originPlatform);
    // An unset optional that was written as null would add a key here and break the equality.
    EXPECT_EQ(encode(draft), bareDraft());

    Json full = bareDraft();
    // These are the eight optionals that were just checked to be absent. Set together, they must
    // survive decoding and encoding with no value lost.
    full.update(Json{{"originPlatform", "macos"}, {"phase", "transcribing"}, {"progressPct", 42},
        {"error", {{"category", "media"}, {"code", "unreadable"}, {"message", "The file could not be read."}}},
        {"workspaceId", "ws-1"}, {"durationSeconds", 61}, {"lineCount", 9}, {"publishedAt", "2026-12-19T11:00:00Z"}});
    EXPECT_EQ(unordered(encode(decode<ImportDraft>(full))), unordered(full));
}

TEST(ImportRecordsTest, BadDraftFailsTheWholePage)
{
    // Puts an untouched draft in front of the changed one. A decoder that skipped bad items would
    // return a page with one draft, and the checks for an exception would notice.
    const auto withDraft = [](const std::function<void(Json&)>& change) {
        Json draft = bareDraft();
        change(draft);
        return Json{{"items", Json::array({bareDraft(), draft})}};
    };
    // The control: with no change the same page decodes to two drafts, so the exceptions below
    // come from the change alone.
    EXPECT_EQ(decode<ImportDraftPage>(withDraft([](Json&) {})).items.size(), 2u);
    // Each row breaks one thing. Enumerations are matched with their case, null does not stand for
    // a missing title, a number in quotes is no revision, and the optional error must be complete
    // once it is there.
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> faults{
        {"unknown state", [](Json& d) { d["state"] = "archived"; }},
        {"unknown kind", [](Json& d) { d["kind"] = "video"; }},
        {"kind in capitals", [](Json& d) { d["kind"] = "Audio"; }},
        {"no notifyWhenReady", [](Json& d) { d.erase("notifyWhenReady"); }},
        {"no attempt", [](Json& d) { d.erase("attempt"); }},
        {"null title", [](Json& d) { d["title"] = nullptr; }},
        {"revision as text", [](Json& d) { d["revision"] = "3"; }},
        {"error without code", [](Json& d) { d["error"] = {{"category", "x"}, {"message", "m"}}; }},
    };
    for (const auto& [name, change] : faults)
        EXPECT_THROW(decode<ImportDraftPage>(withDraft(change)), DecodingError) << name;
}

TEST(ImportRecordsTest, DetailContentFollowsItsKind)
{
    // The detail is flat: the content sits beside the draft's own keys, not around them.
    const auto detailWith = [](const Json& content) {
        Json j = bareDraft();
        j["content"] = content;
        return decode<ImportDraftDetail>(j);
    };
    const ImportLine line{1.5, 3.0, QStringLiteral("Ana"), QStringLiteral("Hello")};
    // A known kind without its payload gives empty content, while an unknown kind, also one that
    // differs in case, gives no content and no error. The draft around it stays usable either way.
    const std::vector<std::pair<Json, std::optional<ImportContent>>> cases{
        {Json{{"kind", "notes"}, {"text", "Buy milk"}}, ImportContent::notes(QStringLiteral("Buy milk"))},
        {Json{{"kind", "notes"}}, ImportContent::notes({})},
        {Json{{"kind", "transcript"}}, ImportContent::transcript({})},
        {Json{{"kind", "transcript"}, {"lines", {{{"start", 1.5}, {"end", 3.0}, {"speaker", "Ana"}, {"text", "Hello"}}}}},
            ImportContent::transcript({line})},
        {Json{{"kind", "audio"}, {"text", "ignored"}}, std::nullopt},
        {Json{{"kind", "Notes"}, {"text", "ignored"}}, std::nullopt},
        {Json(nullptr), std::nullopt},
    };
    for (const auto& [content, expected] : cases)
        EXPECT_EQ(detailWith(content).content, expected) << content.dump();
    // A reply without the content key reads the same as one with null.
    EXPECT_EQ(decode<ImportDraftDetail>(bareDraft()).content, std::nullopt);
    EXPECT_EQ(decode<ImportDraftDetail>(bareDraft()).draft, decode<ImportDraft>(bareDraft()));

    // Tolerance ends at malformed data. The last of these has a kind that yields no content, yet
    // its incomplete line still makes the decoding fail.
    for (const Json& bad : {Json{{"text", "no kind"}}, Json{{"kind", "notes"}, {"text", 5}},
             Json{{"kind", "transcript"}, {"lines", "none"}}, Json{{"kind", "audio"}, {"lines", {{{"start", 1}}}}}})
        EXPECT_THROW(detailWith(bad), DecodingError) << bad.dump();
}

TEST(ImportRecordsTest, RequestsSendOnlyTheKeysTheyMean)
{
    // The platform is not given here, but it is part of what is encoded. The unset title and
    // recording time must leave no key behind.
    CreateImportRequest create{QStringLiteral("0f8e"), ImportKind::transcript, QStringLiteral("call.vtt"), 10,
        QString(64, QLatin1Char('a'))};
    EXPECT_EQ(keysOf(encode(create)),
              (std::set<std::string>{"id", "kind", "filename", "byteCount", "sha256", "platform"}));
    EXPECT_EQ(encode(create)["platform"], "macos");
    EXPECT_EQ(encode(create)["kind"], "transcript");
    create.title = QStringLiteral("Call");
    create.recordedAt = QStringLiteral("2026-12-01T09:00:00Z");
    EXPECT_EQ(encode(create)["recordedAt"], "2026-12-01T09:00:00Z");

    // An update names the revision it is based on and the changed fields. The workspace has three
    // states: unset sends no key and leaves it alone, ClearWorkspace sends null, and a text sends
    // that workspace's id.
    UpdateImportRequest update;
    update.revision = 4;
    update.title = QStringLiteral("Renamed");
    EXPECT_EQ(encode(update), (Json{{"revision", 4}, {"title", "Renamed"}}));
    update.workspaceId = UpdateImportRequest::ClearWorkspace{};
    update.kind = ImportKind::notes;
    EXPECT_EQ(unordered(encode(update)),
              unordered(Json{{"revision", 4}, {"title", "Renamed"}, {"kind", "notes"}, {"workspaceId", nullptr}}));
    update.workspaceId = QStringLiteral("ws-2");
    EXPECT_EQ(encode(update)["workspaceId"], "ws-2");
}

TEST(ImportRecordsTest, RepliesDecodeTheirAddresses)
{
    const Json upload{{"url", "https://up.example/x"}, {"method", "PUT"}, {"contentType", "audio/mp4"},
        {"expiresAt", "2026-12-19T10:15:00Z"}};
    const auto created = decode<CreateImportResponse>(Json{{"draft", bareDraft()}, {"upload", upload}});
    ASSERT_TRUE(created.upload);
    EXPECT_EQ(created.upload->method, QStringLiteral("PUT"));
    EXPECT_EQ(encode(*created.upload), upload);
    // A retry may come back without an upload address, but an address that is present has to be
    // complete, as the next check shows for a new import.
    EXPECT_FALSE(decode<RetryImportResponse>(Json{{"draft", bareDraft()}}).upload);
    EXPECT_THROW(decode<CreateImportResponse>(Json{{"draft", bareDraft()}, {"upload", {{"url", "https://x"}}}}),
                 DecodingError);

    const auto published = decode<PublishImportResponse>(Json{{"memoryId", "mem-9"}, {"draft", bareDraft()}});
    EXPECT_EQ(published.memoryId, QStringLiteral("mem-9"));
    EXPECT_THROW(decode<PublishImportResponse>(Json{{"draft", bareDraft()}}), DecodingError);
    // An address and a content type alone do not make an audio address.
    EXPECT_THROW(decode<ImportAudioURL>(Json{{"url", "https://a"}, {"contentType", "audio/mp4"}}), DecodingError);
}

TEST(ImportFormattingTest, DurationsAsPlaybackTimes)
{
    // Fractions are cut off, not rounded, so 59.9 is 0:59. Minutes get two digits only after an
    // hour: 61 is 1:01, while 3661 = 3600 + 60 + 1 is 1:01:01. Negative and non-finite values read
    // as zero.
    const std::vector<std::pair<double, const char*>> cases{{-1, "0:00"}, {0, "0:00"}, {0.999, "0:00"},
        {59.9, "0:59"}, {60, "1:00"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {3661, "1:01:01"},
        {36000, "10:00:00"}, {std::nan(""), "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatDuration(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(ImportFormattingTest, StageTextsByPhase)
{
    ImportDraft draft;
    // A percentage is shown only while transcribing, so the 10 beside "chunking" is dropped. Zero
    // is a known progress and is shown, unlike an absent one. A phase that is unknown or written
    // in other case gets the general text.
    const std::vector<std::tuple<std::optional<QString>, std::optional<qint64>, const char*>> cases{
        {QStringLiteral("queued"), std::nullopt, "Waiting to start…"},
        {QStringLiteral("chunking"), 10, "Reading the recording…"},
        {QStringLiteral("transcribing"), std::nullopt, "Transcribing…"},
        {QStringLiteral("transcribing"), 0, "Transcribing… 0%"},
        {QStringLiteral("transcribing"), 42, "Transcribing… 42%"},
        {QStringLiteral("Transcribing"), 42, "Preparing…"},
        {QStringLiteral("parsing"), std::nullopt, "Reading the file…"},
        {QStringLiteral("uploading"), std::nullopt, "Uploading…"},
        {QStringLiteral("indexing"), std::nullopt, "Preparing…"},
        {std::nullopt, 5, "Preparing…"},
    };
    for (const auto& [phase, percent, text] : cases) {
        // One draft serves all rows, so both fields are set each time, also to nothing; otherwise
        // a value of the row before would remain.
        draft.phase = phase;
        draft.progressPct = percent;
        EXPECT_EQ(importStageText(draft), QString::fromUtf8(text)) << phase.value_or(QStringLiteral("none")).toStdString();
    }
}

} // namespace
