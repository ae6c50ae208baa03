// A document row's run state, grounding, shown text and record.

#include "core/Clock.h"
#include "documents/AssetDetailFromRecord.h"
#include "documents/DraftRun.h"
#include "documents/EditorStateMarkdown.h"
#include "storage/AssetRecord.h"
#include "support/TestClock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A null pointer stands for a column without a value, while an empty literal becomes a string that
// is present but empty. The tables below rely on that difference, since a missing status and an
// empty one are separate cases.
std::optional<QString> rowText(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// The status is looked at first, and the progress JSON matters only once the status is "failed".
// That is why a stopped phase next to "processing" still expects writing, and next to no status at
// all expects the default run.
TEST(DraftRunTest, StatusAndProgressGiveTheRunState)
{
    using K = DraftRun::Kind;
    struct Case {
        const char* status;
        const char* progress;
        DraftRun expected;
    };
    // For a failed row, the phase "stopped" turns the failure into a stop; otherwise the error
    // text is carried along if the progress has one. An empty object, no progress, broken JSON and
    // a wrongly typed pct all end as a failure without a message. Statuses compare exactly, so
    // "Processing" with a capital gives the default run, as "done" and the empty string do.
    const std::vector<Case> cases{
        {nullptr, R"({"phase":"stopped"})", DraftRun()},
        {"pending", nullptr, DraftRun::of(K::writing)},
        {"processing", R"({"phase":"stopped"})", DraftRun::of(K::writing)},
        {"failed", R"({"phase":"stopped"})", DraftRun::of(K::stopped)},
        {"failed", R"({"phase":"writing","error":"Model down"})", DraftRun::failed(QStringLiteral("Model down"))},
        {"failed", R"({})", DraftRun::failed(std::nullopt)},
        {"failed", nullptr, DraftRun::failed(std::nullopt)},
        {"failed", "not json", DraftRun::failed(std::nullopt)},
        {"failed", R"({"pct":"half"})", DraftRun::failed(std::nullopt)},
        {"done", nullptr, DraftRun()},
        {"stopped", nullptr, DraftRun()},
        {"", nullptr, DraftRun()},
        {"Processing", nullptr, DraftRun()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DraftRun(rowText(c.status), rowText(c.progress)), c.expected)
            << (c.status ? c.status : "none") << " / " << (c.progress ? c.progress : "none");
    // A failure without a message must stay distinct from one whose message is empty, so equality
    // has to compare the optional and not just its text.
    EXPECT_NE(DraftRun::failed(std::nullopt), DraftRun::failed(QString()));
}

TEST(DraftRunTest, GroundingIsReadFromTheDataObject)
{
    // An empty codebase object is enough to count as grounded; what matters is that the value is
    // an object.
    EXPECT_TRUE(isCodebaseGrounded(rowText(R"({"codebase":{}})")));
    // A string, a number, null, an array around the right object, broken JSON and no data at all
    // count as not grounded. The cast on the null pointer is needed because every element of the
    // braced list must deduce to the same type.
    for (const char* data : {R"({"codebase":"x"})", R"({"codebase":3})", R"({"codebase":null})", R"([{"codebase":{}}])",
                             "{", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(isCodebaseGrounded(rowText(data))) << (data ? data : "none");

    EXPECT_EQ(groundedRepositoryIdentity(rowText(R"({"codebase":{"expectedReading":{"identity":"acme/app"}}})")),
              QStringLiteral("acme/app"));
    // An identity that is present but empty is reported as none, the same as a codebase without an
    // expected reading.
    EXPECT_EQ(groundedRepositoryIdentity(rowText(R"({"codebase":{"expectedReading":{"identity":""}}})")), std::nullopt);
    EXPECT_EQ(groundedRepositoryIdentity(rowText(R"({"codebase":{}})")), std::nullopt);

    const auto& types = nonEmailActionTypes();
    // The size is asserted, not just expected, because front() and back() on an empty list would
    // be undefined. The list's order is part of what is checked.
    ASSERT_EQ(types.size(), 15u);
    EXPECT_EQ(types.front(), TaskActionType::summary);
    EXPECT_EQ(types.back(), TaskActionType::launch);
}

// Wraps child nodes in the usual root envelope. The text goes in unescaped, so it must already be
// valid JSON, and it may hold several nodes separated by commas, of any type and not just
// paragraphs.
QString paragraphState(const char* inner)
{
    return QStringLiteral(R"({"root":{"type":"root","children":[%1]}})").arg(QString::fromUtf8(inner));
}

// Top-level blocks are joined by a blank line. An empty paragraph still counts as a block, while a
// line break directly under the root adds none: A, an empty block and B give four newlines between
// A and B. Inside a paragraph, a line break is a single newline.
TEST(EditorStateMarkdownTest, NodesConvertToMarkdown)
{
    // An empty optional as the expected markdown means the conversion gives no result, which is
    // not the same as an empty string. White space alone and broken JSON both end that way.
    struct Case {
        const char* name;
        QString state;
        std::optional<QString> markdown;
    };
    // Text formats are bit sums: 3 is 1 + 2 and gives bold italic, 17 is 16 + 1 and gives bold
    // around code, and 8 adds no marks. A child that is no list item uses up no number, so a list
    // from 3 runs 3, 4. After 9223372036854775807, the largest signed 64-bit value, the next item
    // is expected as 1. In the table, the first row has two cells and the second three, so the
    // header and its separator are padded to three columns.
    const std::vector<Case> cases{
        {"paragraph", paragraphState(R"({"type":"paragraph","children":[{"type":"text","text":"Hello"}]})"),
         QStringLiteral("Hello")},
        {"heading h3 and h6",
         paragraphState(R"({"type":"heading","tag":"h3","children":[{"type":"text","text":"A"}]},)"
                        R"({"type":"heading","tag":"h6","children":[{"type":"text","text":"B"}]})"),
         QStringLiteral("### A\n\n## B")},
        {"formats", paragraphState(R"({"type":"paragraph","children":[{"type":"text","text":"b","format":3},)"
                                   R"({"type":"text","text":"p","format":8},{"type":"text","text":"c","format":17}]})"),
         QStringLiteral("***b***p**`c`**")},
        {"code keeps marks", paragraphState(R"({"type":"code","language":"py","children":[{"type":"text","text":"x","format":1}]})"),
         QStringLiteral("```py\nx\n```")},
        {"links", paragraphState(R"({"type":"paragraph","children":[{"type":"link","url":"https://a.io","children":[{"type":"text","text":"A"}]},)"
                                 R"({"type":"link","url":"","children":[{"type":"text","text":"B"}]}]})"),
         QStringLiteral("[A](https://a.io)B")},
        {"numbered from 3", paragraphState(R"({"type":"list","listType":"number","start":3,"children":[)"
                                           R"({"type":"listitem","children":[{"type":"text","text":"a"}]},{"type":"other"},)"
                                           R"({"type":"listitem","children":[{"type":"text","text":"b"}]}]})"),
         QStringLiteral("3. a\n4. b")},
        {"numbering past 64 bits", paragraphState(R"({"type":"list","tag":"ol","start":9223372036854775807,"children":[)"
                                                  R"({"type":"listitem","children":[{"type":"text","text":"a"}]},)"
                                                  R"({"type":"listitem","children":[{"type":"text","text":"b"}]}]})"),
         QStringLiteral("9223372036854775807. a\n1. b")},
        {"nested bullets", paragraphState(R"({"type":"list","children":[{"type":"listitem","children":[)"
                                          R"({"type":"paragraph","children":[{"type":"text","text":"a"}]},)"
                                          R"({"type":"list","children":[{"type":"listitem","children":[{"type":"text","text":"b"}]},)"
                                          R"({"type":"listitem","children":[{"type":"text","text":"c"}]}]}]}]})"),
         QStringLiteral("- a\n  - b\n  - c")},
        {"table pads and escapes", paragraphState(R"({"type":"table","children":[)"
                                                  R"({"type":"tablerow","children":[{"type":"tablecell","children":[{"type":"text","text":"a|b"}]},{"type":"tablecell","children":[]}]},)"
                                                  R"({"type":"tablerow","children":[{"type":"tablecell","children":[{"type":"text","text":"1"}]},{"type":"tablecell"},{"type":"tablecell","children":[{"type":"text","text":"3"}]}]}]})"),
         QStringLiteral("| a\\|b |  |  |\n| --- | --- | --- |\n| 1 |  | 3 |")},
        {"empty paragraph between", paragraphState(R"({"type":"paragraph","children":[{"type":"text","text":"A"}]},)"
                                                   R"({"type":"paragraph","children":[]},{"type":"linebreak"},)"
                                                   R"({"type":"paragraph","children":[{"type":"text","text":"B"},{"type":"linebreak"},{"type":"text","text":"C"}]})"),
         QStringLiteral("A\n\n\n\nB\nC")},
        {"root without key", QStringLiteral(R"({"children":[{"type":"paragraph","children":[{"type":"text","text":"R"}]}]})"),
         QStringLiteral("R")},
        {"only white space", paragraphState(R"({"type":"paragraph","children":[{"type":"text","text":"  "}]})"), std::nullopt},
        {"not json", QStringLiteral("{"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorStateMarkdown::markdown(c.state), c.markdown) << c.name;

    // The same state is then tried with more and more layers of JSON string encoding around it.
    const QString state = paragraphState(R"({"type":"paragraph","children":[{"type":"text","text":"Hi"}]})");
    QString encoded = state;
    // Pass 1 reads the plain object, pass 2 a string holding it, and pass 3 a string within a
    // string. Pass 4 has three string layers and expects no result, so two layers are the most
    // that get unwrapped.
    for (int times = 1; times <= 4; ++times) {
        const auto result = EditorStateMarkdown::markdown(encoded);
        EXPECT_EQ(result, times <= 3 ? std::optional<QString>(QStringLiteral("Hi")) : std::nullopt) << times;
        // Dumping a JSON string value quotes and escapes it, which adds exactly one layer for the
        // next pass.
        encoded = QString::fromStdString(json::Json(encoded.toStdString()).dump());
    }
}

TEST(EditorStateMarkdownTest, DeepNestingIsCutOffWithoutCrashing)
{
    // Deep enough that a converter recursing once per level without a limit would risk running out
    // of stack.
    const int depth = 50000;
    // The nesting is built by repeating text, so making the input needs no recursion itself. Real
    // text sits at the bottom, and still no markdown is expected.
    const QString state = QStringLiteral(R"({"type":"box","children":[)").repeated(depth)
                          + QStringLiteral(R"({"type":"text","text":"deep"})") + QStringLiteral("]}").repeated(depth);
    const QString document = QStringLiteral(R"({"type":"root","children":[%1]})").arg(state);
    EXPECT_EQ(EditorStateMarkdown::markdown(document), std::nullopt);
}

TEST(EditorStateMarkdownTest, ContentOrConvertedStateIsChosen)
{
    // The two states differ in one respect: the heading converts to text with markdown marks, the
    // paragraph to plain text. The choice below turns on that.
    const QString heading = paragraphState(R"({"type":"heading","tag":"h1","children":[{"type":"text","text":"Plan"}]})");
    const QString plain = paragraphState(R"({"type":"paragraph","children":[{"type":"text","text":"State"}]})");
    // The stored content wins unless it is empty, or is plain while the converted state carries
    // markup. "Plain prose" therefore loses to "# Plan" but stays when the state is plain too, and
    // "# Mine" stays even against a heading. A state that cannot be read leaves the content alone.
    EXPECT_EQ(chooseDocumentContent(std::nullopt, std::nullopt), QString());
    EXPECT_EQ(chooseDocumentContent(QStringLiteral("Text"), QStringLiteral("nope")), QStringLiteral("Text"));
    EXPECT_EQ(chooseDocumentContent(QString(), plain), QStringLiteral("State"));
    EXPECT_EQ(chooseDocumentContent(QStringLiteral("Plain prose"), heading), QStringLiteral("# Plan"));
    EXPECT_EQ(chooseDocumentContent(QStringLiteral("# Mine"), heading), QStringLiteral("# Mine"));
    EXPECT_EQ(chooseDocumentContent(QStringLiteral("Plain prose"), plain), QStringLiteral("Plain prose"));
}

TEST(AssetDetailFromRecordTest, RowBecomesTheDocumentRecord)
{
    AssetRecord row;
    row.id = QStringLiteral("a1");
    row.assetType = QStringLiteral("brief");
    row.title = QStringLiteral("Brief");
    row.isFavorite = true;
    row.contentHistory = QString();
    // Data that is no JSON must not fail the conversion: the record simply comes out without data.
    row.data = QStringLiteral("not json");
    row.createdAt = QStringLiteral("2026-12-01T10:00:00Z");
    // A date that cannot be parsed falls back to the clock's current time, while the valid
    // creation date has to keep its own. Comparing with clock.now() afterwards needs a clock that
    // stands still between the calls.
    row.updatedAt = QStringLiteral("yesterday");
    const test::TestClock clock;
    auto asset = assetDetailResponse(row, clock);
    EXPECT_EQ(asset.content, std::nullopt);
    EXPECT_EQ(asset.data, std::nullopt);
    EXPECT_TRUE(asset.isFavorite);
    EXPECT_EQ(asset.updatedAt, clock.now());
    EXPECT_NE(asset.createdAt, clock.now());

    row.data = QStringLiteral("{}");
    EXPECT_TRUE(assetDetailResponse(row, clock).data.has_value());
    // Valid JSON is not enough for the data: an array is dropped where an empty object is kept.
    row.data = QStringLiteral("[]");
    EXPECT_FALSE(assetDetailResponse(row, clock).data.has_value());
    // Content that is present but empty gives way to the text converted from the editor state in
    // contentHistory.
    row.content = QString();
    row.contentHistory = paragraphState(R"({"type":"paragraph","children":[{"type":"text","text":"S"}]})");
    EXPECT_EQ(assetDetailResponse(row, clock).content, QStringLiteral("S"));
}

} // namespace
} // namespace keldra
