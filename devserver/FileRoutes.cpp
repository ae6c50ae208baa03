/*
 * Serves chat file uploads and a two-step upload of notebook data files. A chat file is read and
 * answered within one request. For a notebook file, the start call checks the announced name, size
 * and digest, inserts a row, mirrors it into the shape log and hands out a signed target unless
 * the user already has those bytes stored. Once the bytes are in the store, the complete call
 * finds the row again by file, user and notebook id, marks it uploaded and profiles the content as
 * CSV.
 */
#include "devserver/FileRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/StorageRoutes.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <SQLiteCpp/Statement.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// IF NOT EXISTS lets this run at registration and again in both notebook handlers. `object_path`
// is deliberately not unique, because files with the same digest may share one object.
constexpr const char* notebookFileSchema = R"sql(
CREATE TABLE IF NOT EXISTS notebook_files (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    notebook_id TEXT NOT NULL,
    name TEXT NOT NULL,
    bytes INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    object_path TEXT NOT NULL,
    content_type TEXT NOT NULL,
    uploaded INTEGER NOT NULL DEFAULT 0
);
)sql";

// Strict check that refuses truncated sequences, stray continuation bytes, overlong forms,
// surrogates and points above U+10FFFF. Empty input passes, so callers that need content test for
// that themselves.
bool isUtf8Text(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte's high bits give the sequence length, its low bits start the code point.
        // 0xC3 0xA9 starts with 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            // A continuation byte where a lead byte belongs, or a byte from 0xF8 up.
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by length: the smallest point that needs that many bytes. 0xC0 0xAF decodes to
        // 0x2F, which is below 0x80, so it is refused as overlong.
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The text a PDF shows: the literal strings of each text object ("BT" … "ET"), one line per object.
// Enough for the uncompressed files tests write; a PDF without text objects (a scan) gives none.
std::string pdfText(std::string_view bytes)
{
    std::string text;
    std::string line;
    bool inTextObject = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // The word must have whitespace or the buffer's edge on both sides, so the "BT" in
        // "/BTFont" opens nothing.
        const auto startsWord = [&](std::string_view word) {
            return bytes.substr(i, word.size()) == word && (i == 0 || std::isspace(static_cast<unsigned char>(bytes[i - 1])))
                && (i + word.size() == bytes.size() || std::isspace(static_cast<unsigned char>(bytes[i + word.size()])));
        };
        if (!inTextObject) {
            if (startsWord("BT"))
                inTextObject = true;
            continue;
        }
        if (startsWord("ET")) {
            inTextObject = false;
            // The separator goes in only between non-empty lines, so an object without strings
            // leaves no blank line.
            if (!line.empty())
                text += (text.empty() ? "" : "\n") + line;
            line.clear();
            continue;
        }
        if (c != '(')
            continue;
        // Parentheses nest inside a PDF string: "(a(b)c)" yields "a(b)c". The outer closing one
        // brings the depth to 0 and is not kept.
        int depth = 1;
        for (++i; i < bytes.size() && depth > 0; ++i) {
            const char d = bytes[i];
            if (d == '\\' && i + 1 < bytes.size()) {
                const char escaped = bytes[++i];
                // Besides \n and \t, an escaped character is kept without its backslash, so "\)"
                // adds ")" and does not close the string.
                line += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            } else if (d == '(') {
                ++depth;
                line += d;
            } else if (d == ')') {
                if (--depth > 0)
                    line += d;
            } else {
                line += d;
            }
        }
        // The inner loop stops one past the closing parenthesis; stepping back lets the outer ++i
        // land on that byte instead of skipping it.
        --i;
    }
    return text;
}

// Text comes back as `extractedContent`: UTF-8 files as they are, a PDF's shown strings (empty, with
// no error, when it shows none). Anything else is refused with an `error`.
Reply uploadChatFile(const RouteRequest& request)
{
    // A missing part and an empty one look the same here. That fails the required fields below,
    // while an absent "transcriptId" is simply echoed as "".
    const auto field = [&](const char* name) {
        return request.http.has_file(name) ? request.http.get_file_value(name).content : std::string();
    };
    if (!request.http.has_file("file") || field("userId").empty() || field("purpose") != "chat"
        || (field("indexInRag") != "false" && field("indexInRag") != "true"))
        return badRequest();
    const auto file = request.http.get_file_value("file");
    const std::string transcriptId = field("transcriptId");
    // The name is echoed in a JSON reply, which must be UTF-8, so a name with other bytes is
    // replaced.
    const std::string filename = isUtf8Text(file.filename) ? file.filename : "file";
    std::optional<std::string> extracted;
    // The content decides, not the extension. This test comes first because a PDF made of plain
    // ASCII would also pass as UTF-8 text and come back as raw PDF source.
    if (file.content.rfind("%PDF-", 0) == 0) {
        extracted = pdfText(file.content);
        // PDF strings may hold bytes in another encoding; those count as no text at all. An empty
        // result passes and stays a success.
        if (!isUtf8Text(*extracted))
            extracted.reset();
    } else if (!file.content.empty() && isUtf8Text(file.content)) {
        extracted = file.content;
    }
    // An empty upload also ends here, since only a PDF may succeed with empty text. The status is
    // 200 either way, so `success` carries the outcome.
    if (!extracted)
        return jsonReply(200, ordered_json{{"success", false}, {"transcriptId", transcriptId}, {"filename", filename},
            {"error", "No text could be extracted from this file"}});
    return jsonReply(200, ordered_json{{"success", true}, {"transcriptId", transcriptId}, {"filename", filename},
        {"status", "processed"}, {"documentCount", 1}, {"extractedContent", *extracted},
        {"extractedContentType", "text/plain"}});
}

// The lowercased part after the last dot: "Sales.Q1.CSV" gives "csv", a name without a dot gives
// "". The lambda takes unsigned char because std::tolower is undefined for negative values.
std::string dataFormat(const std::string& name)
{
    const auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::ranges::transform(extension, extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Derived from the file name alone. startNotebookFile announces this type to the store and also
// returns it, so the client can send the same one with its upload.
std::string dataContentType(const std::string& name)
{
    const std::string extension = dataFormat(name);
    if (extension == "csv")
        return "text/csv";
    if (extension == "tsv")
        return "text/tab-separated-values";
    if (extension == "json")
        return "application/json";
    return "application/octet-stream";
}

// Uppercase hex is refused: digests are compared as text in the query for known files, so one
// content must have one spelling.
bool isDigestText(const std::string& text)
{
    return text.size() == 64
        && std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Records the file before any bytes exist. The row and the shape entry therefore also cover
// uploads that are never finished.
Reply startNotebookFile(Store& store, const UploadSigner& signer, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body)
        return badRequest();
    const auto name = body->find("name");
    const auto bytes = body->find("bytes");
    const auto sha256 = body->find("sha256");
    // The order of the tests matters: each iterator is compared with end() before it is
    // dereferenced, and each type is checked before get() reads the value. A size below 1 is
    // refused.
    if (name == body->end() || !name->is_string() || name->get<std::string>().empty() || bytes == body->end()
        || !bytes->is_number_integer() || bytes->get<std::int64_t>() < 1 || sha256 == body->end()
        || !sha256->is_string() || !isDigestText(sha256->get<std::string>()))
        return badRequest();
    const std::string fileName = name->get<std::string>();
    const std::string digest = sha256->get<std::string>();
    const std::string contentType = dataContentType(fileName);
    const std::string fileId = crypto::newId("nbf_");

    // A digest this user has stored before is not sent again: the new file shares its object.
    const auto known = store.withDatabase([&](SQLite::Database& db) -> std::optional<std::string> {
        db.exec(notebookFileSchema);
        // Only rows with `uploaded` = 1 qualify, because the object of an unfinished upload may
        // not exist yet. The user id keeps sharing within one user's files.
        SQLite::Statement query(db,
            "SELECT object_path FROM notebook_files WHERE user_id = ? AND sha256 = ? AND uploaded = 1 LIMIT 1");
        query.bind(1, request.userId);
        query.bind(2, digest);
        if (!query.executeStep())
            return std::nullopt;
        return query.getColumn(0).getString();
    });
    // A new path is random rather than built from the digest, so two unfinished uploads of the
    // same content get separate objects.
    const std::string objectPath = known.value_or(
        "notebook-files/" + crypto::sha256Hex(crypto::randomBytes(16)).substr(0, 24) + "/data");
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO notebook_files (id, user_id, notebook_id, name, bytes, sha256, "
                                     "object_path, content_type, uploaded) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, fileId);
        insert.bind(2, request.userId);
        insert.bind(3, request.params.at("id"));
        insert.bind(4, fileName);
        insert.bind(5, bytes->get<std::int64_t>());
        insert.bind(6, digest);
        insert.bind(7, objectPath);
        insert.bind(8, contentType);
        // A shared object is already stored, so the new row starts out as uploaded.
        insert.bind(9, known ? 1 : 0);
        insert.exec();
    });
    // The profile stays unset even for a shared object; it is filled in by the complete call.
    shapes.upsert(request.userId, "NotebookFile",
        {{"id", fileId}, {"assetId", request.params.at("id")}, {"name", fileName}, {"format", dataFormat(fileName)},
            {"bytes", std::to_string(bytes->get<std::int64_t>())}, {"sha256", digest}, {"storageRef", objectPath},
            {"profile", std::nullopt}, {"attachedBy", request.userId}, {"createdAt", internetNow()},
            {"uploadedAt", known ? std::optional(internetNow()) : std::nullopt}});
    if (known)
        return jsonReply(200, ordered_json{{"fileId", fileId}, {"uploaded", true}});
    // The store learns the expected type, length and digest before the client receives the
    // address, so the upload cannot arrive ahead of them.
    announceUpload(store, objectPath, contentType, bytes->get<std::int64_t>());
    announceDigest(store, objectPath, digest);
    return jsonReply(200, ordered_json{{"fileId", fileId}, {"uploaded", false},
        {"uploadUrl", storageOrigin(request) + signer.signedTarget(objectPath)}, {"contentType", contentType}});
}

// One CSV line's fields; quoted fields may hold the separator and doubled quotes.
std::vector<std::string> csvFields(std::string_view line)
{
    // Starting with one field keeps back() valid. An empty line gives one empty field, and "a,,b"
    // gives three.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The doubled quote must be tested before the single one, which would end the quoting:
            // "a""b" in quotes reads as a"b.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            // Outside quotes a carriage return is dropped, so CRLF lines leave none in the last
            // field.
            fields.back() += c;
        }
    }
    return fields;
}

// A number must use up the whole value: "12" is an integer; for "12.5" stoll stops after two
// characters and stod reads all four, so it is a float; "12kg" stays a string. The conversions
// throw on text they cannot start on or values out of range, which also ends as "string".
std::string fieldType(const std::string& value)
{
    if (value.empty())
        return "string";
    std::size_t used = 0;
    try {
        (void)std::stoll(value, &used);
        if (used == value.size())
            return "integer";
        (void)std::stod(value, &used);
        if (used == value.size())
            return "float";
    } catch (const std::exception&) {
    }
    return "string";
}

// The data cell's name: the file name without its extension, as a Python identifier.
std::string cellName(const std::string& fileName)
{
    std::string stem = fileName.substr(0, fileName.rfind('.'));
    std::string name;
    for (const char c : stem) {
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte, so "Sales Q1.csv" becomes "sales_q1", and a character of several
        // bytes can give several underscores.
        name += std::isalnum(byte) ? static_cast<char>(std::tolower(byte)) : '_';
    }
    // A Python identifier cannot be empty or start with a digit: "7days.csv" becomes "df_7days".
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        name = "df_" + name;
    return name;
}

// Takes the names from the first non-blank line and the types from the second alone; later rows
// only add to the count.
ordered_json csvProfile(const std::string& bytes)
{
    // These are views into `bytes`, which must outlive them.
    std::vector<std::string_view> lines;
    const bool exact = bytes.size() <= exactProfileBytes;
    // Past the exact limit only the first 1 MiB is scanned.
    const std::string_view scanned = std::string_view(bytes).substr(0, exact ? bytes.size() : 1024 * 1024);
    std::size_t start = 0;
    while (start < scanned.size()) {
        auto end = scanned.find('\n', start);
        const bool complete = end != std::string_view::npos;
        if (!complete)
            end = scanned.size();
        // A sample can end in the middle of a line, so its unterminated tail is left out. In an
        // exact scan that tail is a real last row.
        if (complete || exact)
            lines.push_back(scanned.substr(start, end - start));
        start = end + 1;
    }
    std::erase_if(lines, [](std::string_view line) { return line.empty() || line == "\r"; });
    ordered_json columns = ordered_json::array();
    if (lines.empty())
        return ordered_json{{"columns", columns}, {"rowCount", 0}, {"rowCountExact", true}};
    const auto header = csvFields(lines.front());
    const auto first = lines.size() > 1 ? csvFields(lines[1]) : std::vector<std::string>{};
    // Columns that the first data row does not reach are "string". A header that is not UTF-8 is
    // named by its position, counted from 1.
    for (std::size_t i = 0; i < header.size(); ++i)
        columns.push_back({{"name", isUtf8Text(header[i]) ? header[i] : "column_" + std::to_string(i + 1)},
            {"type", i < first.size() ? fieldType(first[i]) : "string"}});
    // The header line is not a row.
    std::int64_t rows = static_cast<std::int64_t>(lines.size()) - 1;
    // Scales the sampled count by size: 10,000 rows in 1 MiB of a 100 MiB file are reported as
    // 1,000,000.
    if (!exact && !scanned.empty())
        rows = static_cast<std::int64_t>(static_cast<double>(rows) * static_cast<double>(bytes.size())
            / static_cast<double>(scanned.size()));
    return ordered_json{{"columns", columns}, {"rowCount", rows}, {"rowCountExact", exact}};
}

// May be called again for the same file; it then computes the profile afresh and overwrites the
// earlier values.
Reply completeNotebookFile(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    struct FileRow {
        std::string name;
        std::string objectPath;
    };
    const auto row = store.withDatabase([&](SQLite::Database& db) -> std::optional<FileRow> {
        db.exec(notebookFileSchema);
        // All three ids must match, so another user's file, or one from a different notebook,
        // answers 404.
        SQLite::Statement query(db,
            "SELECT name, object_path FROM notebook_files WHERE id = ? AND user_id = ? AND notebook_id = ?");
        query.bind(1, request.params.at("fileId"));
        query.bind(2, request.userId);
        query.bind(3, request.params.at("id"));
        if (!query.executeStep())
            return std::nullopt;
        return FileRow{query.getColumn(0).getString(), query.getColumn(1).getString()};
    });
    if (!row)
        return errorReply(404, "File not found", "NOT_FOUND");
    // The stored object decides, not the client's word. A 409 leaves the row untouched, so the
    // client can upload and call again.
    const auto object = store.object(row->objectPath);
    if (!object)
        return errorReply(409, "The file has not been uploaded", "NOT_UPLOADED");
    // From here on startNotebookFile may share this object, so the flag must not be set before the
    // object is known to exist.
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement update(db, "UPDATE notebook_files SET uploaded = 1 WHERE id = ?");
        update.bind(1, request.params.at("fileId"));
        update.exec();
    });
    const ordered_json profile = csvProfile(object->bytes);
    // The shape holds the profile as JSON text, while the reply carries it as an object.
    shapes.update(request.userId, "NotebookFile",
        {{"id", request.params.at("fileId")}, {"profile", profile.dump()}, {"uploadedAt", internetNow()}});
    return jsonReply(200,
        ordered_json{{"fileId", request.params.at("fileId")}, {"name", cellName(row->name)}, {"profile", profile}});
}

} // namespace

// The handlers keep references to the store, signer and shape log, so these must outlive the
// router's use of them.
void addFileRoutes(Router& router, Store& store, const UploadSigner& signer, ShapeLog& shapes)
{
    store.withDatabase([](SQLite::Database& db) { db.exec(notebookFileSchema); });
    router.add("POST", "/api/private/files/upload", true,
        [](const RouteRequest& request) { return uploadChatFile(request); });
    router.add("POST", "/api/private/mobile/notebooks/{id}/files", true,
        [&store, &signer, &shapes](const RouteRequest& request) {
            return startNotebookFile(store, signer, shapes, request);
        });
    router.add("POST", "/api/private/mobile/notebooks/{id}/files/{fileId}/complete", true,
        [&store, &shapes](const RouteRequest& request) { return completeNotebookFile(store, shapes, request); });
}

} // namespace keldra::devserver
