/*
 * Runs a DevServer on a temporary directory and drives it over HTTP to check two ways of sending a
 * file. A chat upload is one multipart POST whose reply carries the extracted text. A notebook
 * file takes three steps in order: announce name, size and digest, PUT the bytes to the address in
 * the reply, then complete. Two tokens stand for two users, so a test can show that what one user
 * stored stays unknown to the other. Outcomes are read from the replies and from the rows of the
 * server's shape log.
 */
#include "devserver/Crypto.h"
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using keldra::devserver::DevServer;
namespace crypto = keldra::devserver::crypto;
using nlohmann::ordered_json;

namespace {

constexpr const char* filesPath = "/api/private/mobile/notebooks/nb-1/files";
// Has the form of a SHA-256 in hex, 64 digits, but no test sends content for it. A file announced
// with it therefore stays without its bytes.
const std::string digest(64, 'a');

class FileRoutesTest : public ::testing::Test {
protected:
    // The client takes its port from the server, so start() comes first. The two tokens belong to
    // different users.
    FileRoutesTest()
    {
        server.start();
        server.acceptToken("owner-token", "demo-user");
        server.acceptToken("other-token", "demo-user-2");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    static httplib::Headers as(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

    httplib::Result startFile(const ordered_json& body, const std::string& token = "owner-token")
    {
        return client->Post(filesPath, as(token), body.dump(), "application/json");
    }

    // The user's "NotebookFile" rows by id, as the shape log holds them now.
    std::map<std::string, keldra::devserver::ShapeLog::Row> fileRows(const std::string& user)
    {
        std::map<std::string, keldra::devserver::ShapeLog::Row> rows;
        const auto page = server.shapeLog().read({user, "NotebookFile", std::nullopt, {}}, -1, 100);
        // Operations are applied in page order, so a later one for the same id replaces the
        // earlier one and the map ends with one row per file.
        for (const auto& operation : page.operations)
            rows[operation.value.at("id").value_or("")] = operation.value;
        return rows;
    }

    // Declared before the server so that the directory exists when the server is built on its
    // path, and is removed after the server is gone.
    QTemporaryDir data;
    DevServer server{DevServer::Options{std::filesystem::path(data.path().toStdString()), 0}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(FileRoutesTest, ChatFilesComeBackAsTheTextTheyShow)
{
    // Sends content under a fixed name and type, so the cases differ in their bytes alone. Status
    // 200 is expected for refused content too: the verdict is in the body's "success".
    const auto upload = [&](const std::string& content) {
        const httplib::MultipartFormDataItems form{{"userId", "demo-user", "", ""},
            {"transcriptId", "t-1", "", ""}, {"purpose", "chat", "", ""}, {"indexInRag", "false", "", ""},
            {"file", content, "notes.txt", "text/plain"}};
        const auto result = client->Post("/api/private/files/upload", as("owner-token"), form);
        EXPECT_EQ(result->status, 200);
        return ordered_json::parse(result->body);
    };
    const auto text = upload("Grüße, line two\n");
    EXPECT_EQ(text["success"], true);
    EXPECT_EQ(text["transcriptId"], "t-1");
    EXPECT_EQ(text["extractedContent"], "Grüße, line two\n");
    // Three ways of not being UTF-8: a UTF-16 byte order mark followed by a zero byte, a lead byte
    // with nothing after it, and an encoded surrogate (U+D800). The first needs its explicit
    // length of 3, or the string would end before the zero byte.
    for (const std::string& bytes : {std::string("\xff\xfe\x00", 3), std::string("\xc3"), std::string("\xed\xa0\x80")}) {
        const auto refused = upload(bytes);
        EXPECT_EQ(refused["success"], false);
        EXPECT_FALSE(refused.contains("extractedContent"));
        EXPECT_TRUE(refused["error"].is_string());
    }

    // A PDF gives the strings its text objects show, escapes undone; one that shows none gives empty text.
    const std::string pdf = "%PDF-1.4\n1 0 obj << /Length 60 >>\nstream\n\xe2\x80\x9c binary \xff\n"
                            "BT /F1 12 Tf (Total \\(net\\)) Tj (: 4) Tj ET\nBT [(Second) -250 (line)] TJ ET\n"
                            "endstream\nendobj\n%%EOF\n";
    // The upload is still called notes.txt with type text/plain, so the PDF has to be told by its
    // content. Strings within one BT...ET pair are joined directly, which gives "Total (net)" + ":
    // 4". The next pair starts a new line, and the -250 between "Second" and "line" adds no space.
    EXPECT_EQ(upload(pdf)["extractedContent"], "Total (net): 4\nSecondline");
    // Without text to show, the upload still counts as a success with an empty string, unlike the
    // refusals above, which leave the key out.
    const auto scan = upload("%PDF-1.4\n1 0 obj << >>\nendobj\n%%EOF\n");
    EXPECT_EQ(scan["success"], true);
    EXPECT_EQ(scan["extractedContent"], "");
    EXPECT_FALSE(scan.contains("error"));

    // The form must say who and what for.
    const httplib::MultipartFormDataItems bare{{"file", "text", "notes.txt", "text/plain"}};
    EXPECT_EQ(client->Post("/api/private/files/upload", as("owner-token"), bare)->status, 400);
}

TEST_F(FileRoutesTest, NotebookFilesAreCheckedAndKnownDigestsAreTheUsersOwn)
{
    // Each body has a single fault: no bytes, no name, a digest of the wrong form, a size given as
    // text.
    for (const auto& body : {ordered_json{{"name", "a.csv"}, {"bytes", 0}, {"sha256", digest}},
             ordered_json{{"name", ""}, {"bytes", 3}, {"sha256", digest}},
             ordered_json{{"name", "a.csv"}, {"bytes", 3}, {"sha256", "ABC"}},
             ordered_json{{"name", "a.csv"}, {"bytes", "3"}, {"sha256", digest}}}) {
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(startFile(body)->status, 400);
    }

    // A file whose bytes never arrived cannot be completed, and its digest is known to nobody.
    const auto started = ordered_json::parse(startFile({{"name", "a.csv"}, {"bytes", 3}, {"sha256", digest}})->body);
    EXPECT_EQ(started["uploaded"], false);
    // The request named no content type; the reply's comes with a file called a.csv.
    EXPECT_EQ(started["contentType"], "text/csv");
    const std::string completePath = std::string(filesPath) + "/" + started["fileId"].get<std::string>() + "/complete";
    // The owner hears that the file is not ready (409), while another user gets the same 404 as
    // for a file that does not exist.
    EXPECT_EQ(client->Post(completePath, as("owner-token"), "{}", "application/json")->status, 409);
    EXPECT_EQ(client->Post(completePath, as("other-token"), "{}", "application/json")->status, 404);

    // Stored with the announced digest, completed and profiled: then known to that user only.
    const std::string csv = "x\n1\n";
    const ordered_json body{{"name", "b.csv"}, {"bytes", csv.size()}, {"sha256", crypto::sha256Hex(csv)}};
    const auto announced = ordered_json::parse(startFile(body)->body);
    // The address is absolute and the client wants a path, so the base URL is cut off. The PUTs
    // below send no token.
    const std::string target = announced["uploadUrl"].get<std::string>().substr(server.baseURL().size());
    // Has the same four bytes in length as the announced content, so a size check would pass it
    // and the digest has to refuse it. The refusal does not use up the address: the right bytes go
    // to it next.
    const auto forged = client->Put(target, "y\n1\n", "text/csv");
    EXPECT_EQ(forged->status, 400);
    EXPECT_NE(forged->body.find("DIGEST_MISMATCH"), std::string::npos);
    EXPECT_EQ(client->Put(target, csv, "text/csv")->status, 200);
    const auto completed = client->Post(
        std::string(filesPath) + "/" + announced["fileId"].get<std::string>() + "/complete", as("owner-token"), "{}",
        "application/json");
    ASSERT_EQ(completed->status, 200);
    const auto reply = ordered_json::parse(completed->body);
    EXPECT_EQ(reply["name"], "b");
    // "x" is taken as the header and "1" as the one data row, hence one integer column and a row
    // count of 1.
    EXPECT_EQ(reply["profile"],
        (ordered_json{{"columns", {{{"name", "x"}, {"type", "integer"}}}}, {"rowCount", 1}, {"rowCountExact", true}}));
    // Both files are in the user's shape: the one never stored without its upload time or profile.
    const auto rows = fileRows("demo-user");
    ASSERT_EQ(rows.size(), 2u);
    const auto& unfinished = rows.at(started["fileId"]);
    EXPECT_EQ(unfinished.at("uploadedAt"), std::nullopt);
    EXPECT_EQ(unfinished.at("profile"), std::nullopt);
    const auto& finished = rows.at(announced["fileId"]);
    EXPECT_EQ(finished.at("assetId"), "nb-1");
    EXPECT_EQ(finished.at("format"), "csv");
    EXPECT_EQ(finished.at("bytes"), "4");
    // The column holds the profile as JSON text, so it is parsed before the comparison; a NULL
    // would become JSON null and fail it.
    EXPECT_EQ(ordered_json::parse(finished.at("profile").value_or("null")), reply["profile"]);
    EXPECT_TRUE(finished.at("uploadedAt"));
    EXPECT_TRUE(fileRows("demo-user-2").empty());

    // The same announcement now gets a different answer by user: the owner need not send the bytes
    // again, the other user must.
    EXPECT_EQ(ordered_json::parse(startFile(body)->body)["uploaded"], true);
    EXPECT_EQ(ordered_json::parse(startFile(body, "other-token")->body)["uploaded"], false);
}

} // namespace
