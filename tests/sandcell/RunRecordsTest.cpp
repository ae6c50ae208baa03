/*
 * Pins the JSON exchanged with the backend in both directions: claims are decoded into RunClaim,
 * and ExecutionReport is encoded to exact bytes. The claim tests wrap entries in a fixed envelope
 * and separate a reply of the wrong shape from text that is not JSON. The report tests compare
 * whole strings, so key order and the choice between omitting a value and writing null are part of
 * what they hold fixed.
 */
#include <sandcell/NotebookRunAPI.h>

#include <gtest/gtest.h>

namespace sandcell {
namespace {

// Its keys are in a different order from the fields of Entry, so decoding has to go by name.
const char* const wholeEntry =
    R"({"order":2,"cellId":"c2","name":"sales","kind":"sql","revision":5,"sourceHash":"h","source":"select 1","refs":["#a"]})";

// The unknown key "extra" shows that a reply may carry more than the decoder reads. Entries are
// pasted in as raw text, so an empty string gives an empty manifest.
QByteArray claimWith(const QByteArray& entries)
{
    return R"({"runId":"r1","attemptId":"a1","kind":"run","extra":true,"manifest":[)" + entries + "]}";
}

TEST(RunClaimTest, DecodesTheBackendsReply)
{
    const RunClaim claim = RunClaim::decode(claimWith(wholeEntry));
    const RunClaim::Entry expected{2, "c2", QStringLiteral("sales"), "sql", 5, "h", "select 1", std::vector<QString>{"#a"}};
    EXPECT_EQ(claim, (RunClaim{"r1", "a1", "run", {expected}}));
    // A named cell is referred to by its name; the cases below fall back to the cell id, as in
    // "#c1".
    EXPECT_EQ(claim.manifest[0].ref(), "#sales");

    // An absent key and an explicit null both decode to nullopt, while an empty refs array stays a
    // present, empty list. The order 0.0 is accepted because its value is whole.
    const struct {
        const char* entry;
        std::optional<QString> name;
        std::optional<std::vector<QString>> refs;
    } optionals[] = {
        {R"({"order":0,"cellId":"c1","kind":"code","revision":1,"sourceHash":"h","source":"x"})", std::nullopt, std::nullopt},
        {R"({"order":0,"cellId":"c1","name":null,"refs":null,"kind":"code","revision":1,"sourceHash":"h","source":"x"})",
         std::nullopt, std::nullopt},
        {R"({"order":0.0,"cellId":"c1","refs":[],"kind":"code","revision":1,"sourceHash":"h","source":"x"})", std::nullopt,
         std::vector<QString>{}},
    };
    for (const auto& c : optionals) {
        const RunClaim::Entry entry = RunClaim::decode(claimWith(c.entry)).manifest.at(0);
        EXPECT_EQ(entry.name, c.name) << c.entry;
        EXPECT_EQ(entry.refs, c.refs) << c.entry;
        EXPECT_EQ(entry.ref(), "#c1");
    }
    EXPECT_TRUE(RunClaim::decode(claimWith("")).manifest.empty());
}

TEST(RunClaimTest, RefusesRepliesThatAreNotRuns)
{
    // Each reply is well-formed JSON that breaks one rule: manifest must be an array of objects,
    // required fields must be there, and types are not converted. Thus order 1.5 and revision "1"
    // are refused, and the optional name and refs may be left out but not hold a wrong type.
    const char* const refused[] = {
        R"({"runId":"r1","attemptId":"a1","kind":"run"})",
        R"({"runId":"r1","attemptId":"a1","kind":"run","manifest":null})",
        R"({"runId":"r1","attemptId":"a1","kind":"run","manifest":{}})",
        R"({"runId":1,"attemptId":"a1","kind":"run","manifest":[]})",
        R"({"attemptId":"a1","kind":"run","manifest":[]})",
        R"([])",
        R"({"runId":"r1","attemptId":"a1","kind":"run","manifest":[1]})",
        R"({"runId":"r1","attemptId":"a1","kind":"run","manifest":[{"order":1.5,"cellId":"c","kind":"k","revision":1,"sourceHash":"h","source":"s"}]})",
        R"({"runId":"r1","attemptId":"a1","kind":"run","manifest":[{"order":1,"cellId":"c","kind":"k","revision":"1","sourceHash":"h","source":"s"}]})",
        R"({"runId":"r1","attemptId":"a1","kind":"run","manifest":[{"order":1,"cellId":"c","kind":"k","revision":1,"sourceHash":"h"}]})",
        R"({"runId":"r1","attemptId":"a1","kind":"run","manifest":[{"order":1,"cellId":"c","kind":"k","revision":1,"sourceHash":"h","source":"s","name":3}]})",
        R"({"runId":"r1","attemptId":"a1","kind":"run","manifest":[{"order":1,"cellId":"c","kind":"k","revision":1,"sourceHash":"h","source":"s","refs":[1]}]})",
    };
    for (const char* reply : refused)
        EXPECT_THROW(RunClaim::decode(reply), RunClaim::DecodingError) << reply;
    // Text that does not parse raises the parser's own error, so callers that handle both cases
    // must catch two types.
    EXPECT_THROW(RunClaim::decode("{"), JSONValue::ParseError);
}

ExecutionReport::Instant reportInstant(std::int64_t milliseconds)
{
    return ExecutionReport::Instant(std::chrono::milliseconds(milliseconds));
}

TEST(ExecutionReportTest, WritesOnlyWhatIsThereInKeyOrder)
{
    ExecutionReport bare;
    bare.order = 3;
    bare.status = "running";
    EXPECT_EQ(bare.encoded(), R"({"order":3,"status":"running"})");
    // An empty file list is left out just like an absent one. Outputs differ: the full report
    // below writes its empty list as [].
    bare.files = std::vector<ExecutionReport::FileCount>{};
    EXPECT_EQ(bare.encoded(), R"({"order":3,"status":"running"})");

    // The finish time carries 999 extra microseconds and is still written as .000, so times are
    // cut to milliseconds, not rounded. Results go in already encoded and are embedded as JSON,
    // not as quoted strings.
    ExecutionReport whole{1,
                          "ok",
                          7,
                          2,
                          reportInstant(1741079702250),
                          reportInstant(1741079703000) + std::chrono::microseconds(999),
                          std::vector<QByteArray>{},
                          std::vector<QByteArray>{ExecutionReport::Result{std::nullopt, {}, 4, std::nullopt, {}, {}}.encoded()},
                          std::vector<ExecutionReport::FileCount>{{"f1", 10}}};
    EXPECT_EQ(whole.encoded(),
              R"({"order":1,"status":"ok","executionSeq":7,"executionCount":2,"startedAt":"2025-03-04T09:15:02.250Z",)"
              R"("finishedAt":"2025-03-04T09:15:03.000Z","outputs":[],"results":[{"inputs":null,"previewRows":null,)"
              R"("rowCount":4,"schema":null}],"files":[{"fileId":"f1","rowCount":10}]})");

    // Within a result, inputs, previewRows and schema are written as null when unset, whereas name
    // and storageRef are dropped. An empty schema array stays [], distinct from null.
    const ExecutionReport::Result named{QStringLiteral("t"), JSONValue::Array{}, 0, QStringLiteral("ref-1"), {}, {}};
    EXPECT_EQ(named.encoded(), R"({"inputs":null,"name":"t","previewRows":null,"rowCount":0,"schema":[],"storageRef":"ref-1"})");
    // One millisecond before the epoch must borrow from the previous second and give .999, not a
    // negative fraction.
    EXPECT_EQ(ExecutionReport::dateText(reportInstant(-1)), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(ExecutionReport::keyText(ExecutionReport::Keys::executionSeq), "executionSeq");

    // The second output lacks its closing brace. Encoding refuses it, since embedding it would
    // spoil the whole report.
    whole.outputs = std::vector<QByteArray>{R"({"index":0})", R"({"index":1)"};
    EXPECT_THROW(whole.encoded(), JSONValue::EncodingError);
}

} // namespace
} // namespace sandcell
