/*
 * Checks how a node is decoded and how its metadata is sorted into an e-mail, a transcript file or
 * a generic bag of text fields. The node's own members follow the usual rules, with reports for
 * bad values and a required id, while metadata that fits no typed form becomes generic without a
 * report. Later tests pin what each form keeps and how e-mail metadata yields a link.
 */
#include "RecordDecoding.h"

#include "api/models/APIThreadNode.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using NodeKind = APIThreadNodeMetadata::Kind;

APIThreadNode decodeNode(const QByteArray& text)
{
    return json::JsonCoder<APIThreadNode>::decode(json::parse(text));
}

TEST(APIThreadNodeTest, DecodesANodeAndReportsOnlyItsOwnMembers)
{
    OutputCapture output;
    const auto node = decodeNode(R"({"id":"n1","text":"Hello","type":"email","metadata":{"from":"Dana","subject":"Hi"}})");
    EXPECT_EQ(node.id, "n1");
    EXPECT_EQ(node.text, "Hello");
    EXPECT_EQ(node.type, "email");
    ASSERT_EQ(node.metadata.kind(), NodeKind::email);
    EXPECT_EQ(node.metadata.email()->from, "Dana");
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());

    // Neither wrong type fails the node, but the fallbacks differ: text becomes absent, while type
    // becomes an empty string.
    const auto bare = decodeNode(R"({"id":"n2","text":5,"type":["email"]})");
    EXPECT_FALSE(bare.text);
    EXPECT_EQ(bare.type, "");
    EXPECT_EQ(bare.metadata, APIThreadNodeMetadata()) << "no metadata gives an empty generic bag";
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] APIThreadNode — Field \"text\" failed to decode as String: "));
    EXPECT_TRUE(lines[1].startsWith("[SafeDecode] APIThreadNode — Field \"type\" failed to decode as String: "));

    // Dropping the two lines from the bare node lets the next count cover the failed decode alone.
    output.clear();
    EXPECT_FALSE(tryDecodeRecord<APIThreadNode>(R"({"id":3,"metadata":{"from":"x"}})"));
    ASSERT_EQ(safeDecodeReports(output).size(), 1);
    EXPECT_TRUE(safeDecodeReports(output)[0].startsWith("[SafeDecode] APIThreadNode — REQUIRED field \"id\""));
}

TEST(APIThreadNodeTest, MetadataKindFollowsTheTypeThenTheProbeKeys)
{
    struct Case {
        const char* type;
        const char* metadata;
        NodeKind kind;
    };
    // A named type picks the first attempt, so an empty object is still an e-mail when the type
    // says so. For an empty or other type the keys decide, e-mail before file: subject together
    // with file_name gives an e-mail, but a subject of 3 does not, so file_name makes it a
    // transcript. A typed attempt needs correct types throughout: a file_size of "12" or 1.5 ends
    // in generic, even beside a valid file_name.
    const Case cases[] = {
        {"email", R"({"from":"Dana","subject":"Hi"})", NodeKind::email},
        {"email", R"({})", NodeKind::email},
        {"transcript", R"({"file_name":"sync.m4a","file_size":5242880})", NodeKind::transcript},
        {"", R"({"subject":"Hi","file_name":"sync.m4a"})", NodeKind::email},
        {"", R"({"subject":3,"file_name":"sync.m4a"})", NodeKind::transcript},
        {"note", R"({"from":null,"subject":"Hi"})", NodeKind::email},
        // E-mail-like but mistyped elsewhere: the file attempt follows when it is also file-like.
        {"", R"({"from":"Dana","cc":["x"],"file_name":"a.pdf"})", NodeKind::transcript},
        {"", R"({"from":"Dana","cc":["x"]})", NodeKind::generic},
        {"email", R"({"from":["Dana"]})", NodeKind::generic},
        {"transcript", R"({"file_size":"12"})", NodeKind::generic},
        {"transcript", R"({"file_name":"a.m4a","file_size":"12"})", NodeKind::generic},
        {"transcript", R"({"file_size":1.5})", NodeKind::generic},
        {"email", "null", NodeKind::generic},
        {"email", R"(["from"])", NodeKind::generic},
        {"", R"("from")", NodeKind::generic},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        // The type is put between quotes but the metadata is inserted raw, which lets the table
        // pass null, an array or a bare string as well as objects.
        const QByteArray text = QByteArray(R"({"id":"n1","type":")") + c.type + R"(","metadata":)" + c.metadata + "}";
        const auto node = decodeNode(text);
        EXPECT_EQ(node.metadata.kind(), c.kind) << text.constData();
        EXPECT_TRUE(safeDecodeReports(output).isEmpty()) << "metadata recognition reports nothing";
    }
}

TEST(APIThreadNodeTest, GenericMetadataKeepsScalarsAsText)
{
    // The numeric "from" is what keeps this out of the e-mail form, despite the type, so that the
    // generic conversion is reached.
    const auto node = decodeNode(R"({"id":"n1","type":"email","metadata":{
        "from":12,"count":3,"ratio":0.5,"whole":2.0,"big":1e20,"huge":18446744073709551615,"negative":-7,
        "flag":true,"off":false,"name":"Dana","list":[1],"nested":{"a":1},"nothing":null}})");
    ASSERT_EQ(node.metadata.kind(), NodeKind::generic);
    // Lists, nested objects and null are left out of the map. Numbers keep their kind: 3 gives "3"
    // but 2.0 gives "2.0". The value 18446744073709551615 is too large for a signed 64-bit integer
    // and appears as the nearest double, 1.8446744073709552e+19, so its last digits are lost.
    const std::map<QString, QString> expected{
        {"from", "12"},   {"count", "3"},     {"ratio", "0.5"},  {"whole", "2.0"},
        {"big", "1e+20"}, {"huge", "1.8446744073709552e+19"}, {"negative", "-7"},
        {"flag", "true"}, {"off", "false"},   {"name", "Dana"},
    };
    EXPECT_EQ(node.metadata.generic()->fields, expected);
}

TEST(APIThreadNodeTest, TypedMetadataKeepsEveryKey)
{
    const auto email = decodeNode(R"({"id":"n1","type":"email","metadata":{"from":"f","to":"t","subject":"s","date":"d",
        "threadId":"th","internalDate":"i","cc":"c","bcc":"b","gmailUrl":"https://mail.google.com/mail/u/0/#inbox/x"}})");
    // The expected values are positional and all different, so two keys read into each other's
    // members would show up here. The same holds for the file metadata below.
    EXPECT_EQ(*email.metadata.email(),
              (APIEmailMetadata{"f", "t", "s", "d", "th", "i", "c", "b", "https://mail.google.com/mail/u/0/#inbox/x"}));

    const auto file = decodeNode(R"({"id":"n2","type":"transcript","metadata":{"file_path":"p/a.m4a","file_name":"a.m4a",
        "file_size":42,"creation_date":"c","last_modified_date":"l","content_type":"audio/mp4","bucket":"b"}})");
    EXPECT_EQ(*file.metadata.transcript(),
              (APIFileMetadata{"p/a.m4a", "a.m4a", 42, "c", "l", "audio/mp4", "b"}));
}

TEST(APIEmailMetadataTest, MailLink)
{
    struct Case {
        std::optional<QString> gmailUrl;
        std::optional<QString> threadId;
        std::optional<QString> link;
    };
    // A gmailUrl with the lower-case https scheme is used as it stands and wins over the thread
    // id. Otherwise the link is built from the trimmed thread id, so the plain http row yields a
    // link ending in 18c2f0A9. Letters, digits, underscore and hyphen are accepted in the id; a
    // slash, dot, inner space or # gives no link at all, as does a blank id.
    const Case cases[] = {
        {"https://mail.google.com/mail/u/1/#inbox/abc", "t1", "https://mail.google.com/mail/u/1/#inbox/abc"},
        {"http://mail.google.com/mail/u/0/#inbox/abc", "18c2f0A9", "https://mail.google.com/mail/u/0/#all/18c2f0A9"},
        {"HTTPS://mail.google.com/x", "t1", "https://mail.google.com/mail/u/0/#all/t1"},
        {"javascript:alert(1)", std::nullopt, std::nullopt},
        {std::nullopt, " \n18c2f0a9_b-7 \t", "https://mail.google.com/mail/u/0/#all/18c2f0a9_b-7"},
        {std::nullopt, "abc/def", std::nullopt},
        {std::nullopt, "abc.def", std::nullopt},
        {std::nullopt, "abc def", std::nullopt},
        {std::nullopt, "abc#x", std::nullopt},
        {std::nullopt, "  ", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        APIEmailMetadata metadata;
        metadata.gmailUrl = c.gmailUrl;
        metadata.threadId = c.threadId;
        const auto link = metadata.mailLink();
        // Wrapping the text in an optional keeps a missing link distinct from one whose text is
        // empty.
        EXPECT_EQ(link ? std::optional<QString>(link->toString()) : std::nullopt, c.link)
            << c.gmailUrl.value_or("-").toStdString() << " " << c.threadId.value_or("-").toStdString();
    }
}

} // namespace
