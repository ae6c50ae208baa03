/*
 * Feeds Jupyter kernel messages to ExecutionOutputs and checks the rows and published results it
 * collects. Each add() takes a message type and its content: streams and displays become or change
 * rows, while accepted result payloads go to a separate list. Rows are numbered from 0 in order of
 * arrival, and a row that lost content to a size limit is marked truncated. The order of calls
 * matters throughout, because a chunk may join the row before it and a waiting clear takes effect
 * only at a later output.
 */
#include <sandcell/ExecutionOutputs.h>

#include <gtest/gtest.h>

using namespace sandcell;

namespace {

JSONValue outputContent(const char* json)
{
    return JSONValue::parse(json);
}

JSONValue streamOf(const char* name, const QString& text)
{
    return JSONValue::Object{{"name", name}, {"text", text}};
}

// The count has a fraction so that the tests can show how it is turned into a whole number. The
// file name is kept only because "stored" is true.
JSONValue resultPayload()
{
    return JSONValue::parse(R"({"ref":"#t","schema":{"fields":[]},"rowCount":3.7,"previewRows":[],"stored":true,"parquet":"a.parquet"})");
}

// The display id goes under "transient", where a later update_display_data message looks for it.
// Without an id the key is left out.
JSONValue displayOf(JSONValue::Object bundle, const char* displayId = nullptr)
{
    JSONValue::Object content{{"data", std::move(bundle)}, {"metadata", JSONValue::Object()}};
    if (displayId)
        content.insert_or_assign("transient", JSONValue::Object{{"display_id", displayId}});
    return content;
}

} // namespace

TEST(ExecutionOutputs, MergesChunksOfOneStreamIntoOneRow)
{
    ExecutionOutputs outputs;
    // Only neighbouring chunks of the same stream are joined: the last "stdout" comes after
    // "stderr" and starts a third row instead of returning to the first.
    for (const char* name : {"stdout", "stdout", "stderr", "stdout"})
        outputs.add("stream", streamOf(name, QStringLiteral("a")));
    // This chunk has no name and gives its text as a list. The strings are joined and the number
    // is skipped, so "xy" is added to the last row's "a".
    outputs.add("stream", outputContent(R"({"text":["x",1,"y"]})"));
    ASSERT_EQ(outputs.rows().size(), 3u);
    EXPECT_EQ(outputs.rows()[0].text, QStringLiteral("aa"));
    EXPECT_EQ(outputs.rows()[1].name, QStringLiteral("stderr"));
    EXPECT_EQ(outputs.rows()[2].text, QStringLiteral("axy"));
    EXPECT_EQ(outputs.rows()[2].index, 2);
    // An uncut row is written without a "truncated" key.
    EXPECT_EQ(outputs.rows()[0].toJSON().encoded(), R"({"index":0,"name":"stdout","outputType":"stream","text":"aa"})");
}

TEST(ExecutionOutputs, CutsALongStreamAtItsByteLimitAndStartsANewRow)
{
    ExecutionOutputs outputs;
    // "é" is two bytes: the limit falls inside one of them.
    outputs.add("stream", streamOf("stdout", QString(ExecutionOutputs::maxTextBytes - 1, u'x')));
    // One byte is left and "é" needs two, so the first becomes a single U+FFFD and the second is
    // dropped. The text then has maxTextBytes - 1 + 1 characters, which is the size checked below.
    outputs.add("stream", streamOf("stdout", QStringLiteral("éé")));
    outputs.add("stream", streamOf("stdout", QStringLiteral("next")));
    ASSERT_EQ(outputs.rows().size(), 2u);
    const OutputRow& cut = outputs.rows()[0];
    EXPECT_EQ(cut.truncated, true);
    EXPECT_TRUE(cut.text->endsWith(QChar(0xFFFD)));
    EXPECT_EQ(cut.text->size(), ExecutionOutputs::maxTextBytes);
    // A row that has been cut takes no more text, so the next chunk of the same stream opens a new
    // one.
    EXPECT_EQ(outputs.rows()[1].text, QStringLiteral("next"));
    EXPECT_EQ(outputs.rows()[1].index, 1);
}

// Three- and four-byte characters and unpaired surrogates, each written as "?", fill the row exactly.
TEST(ExecutionOutputs, CountsEachCharactersUtf8BytesAgainstTheLimit)
{
    ExecutionOutputs outputs;
    // The low surrogate stands first and the high one last, so neither can form a pair. The bytes
    // are 1 + 3 + 4 + 1 = 9.
    const QString wide = QChar(0xDC00) + QStringLiteral("\u20AC\U0001F600") + QChar(0xD800);
    ASSERT_EQ(wide.toUtf8().size(), 9);
    outputs.add("stream", streamOf("stdout", QString(ExecutionOutputs::maxTextBytes - 9, u'x')));
    outputs.add("stream", streamOf("stdout", wide));
    ASSERT_EQ(outputs.rows().size(), 1u);
    EXPECT_FALSE(outputs.rows()[0].truncated) << "exactly at the limit";
    // A row that is full but uncut is still open: one more byte marks it as truncated.
    outputs.add("stream", streamOf("stdout", QStringLiteral("y")));
    EXPECT_TRUE(outputs.rows()[0].truncated);
}

TEST(ExecutionOutputs, ClearsNowOrAtTheNextOutput)
{
    ExecutionOutputs outputs;
    outputs.add("display_data", displayOf({{"text/plain", "old"}}, "d1"));
    // With "wait" the row stays until an output replaces it. The update that follows changes the
    // existing row through its id and does not count as such an output.
    outputs.add("clear_output", outputContent(R"({"wait":true})"));
    outputs.add("update_display_data", displayOf({{"text/plain", "new"}}, "d1"));
    ASSERT_EQ(outputs.rows().size(), 1u);
    EXPECT_EQ(outputs.rows()[0].data->at("text/plain"), JSONValue("new"));
    // A published result neither settles nor adds a row.
    outputs.add("display_data", displayOf({{ExecutionOutputs::resultMIME, resultPayload()}}));
    EXPECT_EQ(outputs.rows().size(), 1u);
    // This is the first output that adds a row, so the waiting clear happens now and numbering
    // starts again at 0.
    outputs.add("stream", streamOf("stdout", QStringLiteral("s")));
    ASSERT_EQ(outputs.rows().size(), 1u);
    EXPECT_EQ(outputs.rows()[0].outputType, QStringLiteral("stream"));
    EXPECT_EQ(outputs.rows()[0].index, 0);
    // Only a true boolean delays the clear, so the text "yes" clears at once. Published results
    // are kept through both clears.
    outputs.add("clear_output", outputContent(R"({"wait":"yes"})"));
    EXPECT_TRUE(outputs.rows().empty());
    EXPECT_EQ(outputs.results().size(), 1u);
}

TEST(ExecutionOutputs, ReadsPublishedResultsAndLeavesOtherPayloadsAsDisplays)
{
    ExecutionOutputs outputs;
    outputs.add("display_data", displayOf({{ExecutionOutputs::resultMIME, resultPayload()}}));
    const JSONValue payload = resultPayload();
    JSONValue::Object noCount = *payload.object();
    noCount.erase("rowCount");
    // Without a row count the payload is no result and stays visible as an ordinary display with
    // its data intact.
    outputs.add("display_data", displayOf({{ExecutionOutputs::resultMIME, noCount}}));
    outputs.add("execute_result", outputContent(R"({"data":{"application/vnd.keldra.result+json":{"ref":"#t","schema":1,"rowCount":1,"previewRows":[]}},"execution_count":4.0})"));

    ASSERT_EQ(outputs.results().size(), 1u);
    const PublishedResult& result = outputs.results()[0];
    // The fraction is cut off, not rounded: 3.7 gives 3.
    EXPECT_EQ(result.rowCount, 3);
    EXPECT_EQ(result.parquet, QStringLiteral("a.parquet"));
    // The payload names no inputs, so both lists are filled in as empty.
    EXPECT_EQ(result.inputs, JSONValue::parse(R"({"data":[],"results":[]})"));
    ASSERT_EQ(outputs.rows().size(), 2u);
    EXPECT_EQ(outputs.rows()[0].outputType, QStringLiteral("display_data"));
    EXPECT_TRUE(outputs.rows()[0].data->contains(ExecutionOutputs::resultMIME));
    EXPECT_EQ(outputs.rows()[1].executionCount, 4);

    // "schema" and "previewRows" are present but null, which is enough. Since "stored" is absent,
    // the file name "p" is ignored.
    const JSONValue unstored = JSONValue::parse(R"({"ref":"#t","schema":null,"rowCount":1,"previewRows":null,"parquet":"p","notStoredReason":"why"})");
    const auto notStored = PublishedResult::fromPayload(unstored);
    ASSERT_TRUE(notStored);
    EXPECT_EQ(notStored->parquet, std::nullopt);
    EXPECT_EQ(notStored->notStoredReason, QStringLiteral("why"));
    // A count of 1e300 does not fit an integer, so the whole payload is refused instead of being
    // clamped.
    EXPECT_EQ(PublishedResult::fromPayload(JSONValue::parse(R"({"ref":"#t","schema":1,"rowCount":1e300,"previewRows":[]})")), std::nullopt);
}

TEST(ExecutionOutputs, ReducesOversizedBundles)
{
    // 5 << 20 is 5242880 characters, enough to take a bundle over its limit with this one value.
    const QString big(5 << 20, u'x');
    ExecutionOutputs outputs;
    outputs.add("display_data",
                displayOf({{ExecutionOutputs::chartRenderMIME, JSONValue::Object{{"darkSvg", big}, {"w", 1}}},
                           {"image/svg+xml", "<svg/>"},
                           {"text/plain", "chart"}}));
    outputs.add("display_data", displayOf({{"image/png", big}, {"text/plain", "picture"}}));
    outputs.add("display_data", displayOf({{"image/png", big}}));
    ASSERT_EQ(outputs.rows().size(), 3u);
    // Reduction removes the heavy parts and keeps what is still useful: the dark image inside the
    // rendering and the SVG go, while "w" and the plain text stay. If nothing is left, as in the
    // third row, the row remains with an empty bundle.
    EXPECT_EQ(*outputs.rows()[0].data,
              (JSONValue::Object{{ExecutionOutputs::chartRenderMIME, JSONValue::Object{{"w", 1}}}, {"text/plain", "chart"}}));
    EXPECT_EQ(*outputs.rows()[1].data, (JSONValue::Object{{"text/plain", "picture"}}));
    EXPECT_EQ(*outputs.rows()[2].data, JSONValue::Object());
    for (const OutputRow& row : outputs.rows())
        EXPECT_EQ(row.truncated, true);

    // An addition that is too large is dropped without harming what the row already holds.
    outputs.merge({{"image/png", big}}, 1);
    EXPECT_EQ(*outputs.rows()[1].data, (JSONValue::Object{{"text/plain", "picture"}}));
    // Valid indexes are 0 to 2 here. 3 and -1 lie just outside on either side and are ignored,
    // with no row created.
    outputs.merge({{"x", 1}}, 3);
    outputs.merge({{"x", 1}}, -1);
    EXPECT_EQ(outputs.rows().size(), 3u);
}

TEST(ExecutionOutputs, WritesErrorsAndEmptyDisplaysInTheirReportedForm)
{
    ExecutionOutputs outputs;
    outputs.add("error", outputContent(R"({"ename":"ValueError","evalue":"bad","traceback":["a",2,"b"]})"));
    // A display without any content still gets empty "data" and "metadata" objects in its report.
    // The status message after it is no output and adds no row.
    outputs.add("display_data", outputContent("{}"));
    outputs.add("status", outputContent(R"({"execution_state":"idle"})"));
    ASSERT_EQ(outputs.rows().size(), 2u);
    EXPECT_EQ(outputs.rows()[0].toJSON().encoded(),
              R"({"ename":"ValueError","evalue":"bad","index":0,"outputType":"error","traceback":["a","b"]})");
    EXPECT_EQ(outputs.rows()[1].toJSON().encoded(), R"({"data":{},"index":1,"metadata":{},"outputType":"display_data"})");
}

TEST(ExecutionOutputs, BoundsOneExecutionsRowsAndBytes)
{
    ExecutionOutputs rows;
    // Switching between the two streams keeps chunks from being joined, so each call asks for a
    // new row. The loop makes maxRows + 11 calls, and those past the limit only mark the last row
    // as truncated.
    for (std::size_t i = 0; i <= ExecutionOutputs::maxRows + 10; ++i)
        rows.add("stream", streamOf(i % 2 ? "stdout" : "stderr", QStringLiteral("x")));
    EXPECT_EQ(rows.rows().size(), ExecutionOutputs::maxRows);
    EXPECT_EQ(rows.rows().back().truncated, true);

    ExecutionOutputs bytes;
    const QString chunk(1 << 20, u'y');
    // Eighty chunks of 1 << 20 = 1048576 characters come to 80 MiB, which must exceed the total
    // for one execution before the last is stored.
    for (int i = 0; i < 80; ++i)
        bytes.add("display_data", displayOf({{"text/plain", chunk}}));
    EXPECT_LT(bytes.rows().size(), 80u);
    EXPECT_EQ(bytes.rows().back().truncated, true);
}
