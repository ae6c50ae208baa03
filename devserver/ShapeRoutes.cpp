/*
 * Answers shape requests by turning query parameters into a ShapeLog query and writing the
 * operations read as JSON messages. parse checks the request and works out a handle that ties a
 * position to one user, table, filter, column list and generation; a request with a position but
 * another handle is told to fetch again. A valid request goes to catchUp, which returns one page
 * and may first wait for a change, or to liveStream, which sends batches of events until its
 * deadline. In both, the up-to-date control marks the point where the log has been read to its
 * end.
 */
#include "devserver/ShapeRoutes.h"

#include "devserver/Router.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <variant>

namespace keldra::devserver {

namespace {

using Json = nlohmann::ordered_json;

// Cursors move on every 20 seconds, as caches of live requests expect.
constexpr std::int64_t cursorInterval = 20;

std::optional<std::string> param(const httplib::Request& request, const char* name)
{
    if (!request.has_param(name))
        return std::nullopt;
    return request.get_param_value(name);
}

// The whole text must be a non-negative decimal number. from_chars stops at the first other
// character, so 12x fails the end test; empty or too large text sets an error.
std::optional<std::int64_t> number(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// "-1" is the snapshot (-1 here); "<seq>_<n>" and "<lsn>_inf" read what follows that sequence number.
std::optional<std::int64_t> parseOffset(const std::string& offset)
{
    if (offset == "-1")
        return -1;
    const auto mark = offset.find('_');
    if (mark == std::string::npos)
        return std::nullopt;
    // 12_0 and 12_inf both give 12. The part after the mark is checked for form and then dropped,
    // so 12_ and 12_x are refused.
    const std::string_view rest = std::string_view(offset).substr(mark + 1);
    if (rest != "inf" && !number(rest))
        return std::nullopt;
    return number(std::string_view(offset).substr(0, mark));
}

// Text between `quote`s starting at text[i], a doubled quote standing for one; i ends after the
// closing quote. No value when text[i] is not the quote or the text ends before the closing one.
std::optional<std::string> quotedText(std::string_view text, std::size_t& i, char quote)
{
    if (i >= text.size() || text[i] != quote)
        return std::nullopt;
    std::string unquoted;
    for (++i; i < text.size(); ++i) {
        if (text[i] != quote) {
            unquoted += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == quote) {
            // Looking one character ahead tells a doubled quote from the closing one: 'it''s'
            // gives it's. The extra step skips the second quote of the pair.
            unquoted += quote;
            ++i;
        } else {
            ++i;
            return unquoted;
        }
    }
    return std::nullopt;
}

// A column name at text[i], as the shape protocol writes it: double-quoted, keeping its case, or
// bare up to one of `stops`. Bare names are taken as written, not folded to lower case: the
// program's own client sends mixed-case names such as detailVersion bare.
std::optional<std::string> identifier(std::string_view text, std::size_t& i, std::string_view stops)
{
    std::optional<std::string> name;
    if (i < text.size() && text[i] == '"') {
        name = quotedText(text, i, '"');
    } else {
        // Without a stop character find_first_of gives npos, which min turns into the end of the
        // text.
        const std::size_t end = std::min(text.find_first_of(stops, i), text.size());
        name = std::string(text.substr(i, end - i));
        i = end;
        if (name->find('"') != std::string::npos)
            return std::nullopt;
    }
    if (!name || name->empty())
        return std::nullopt;
    return name;
}

// "columns": names separated by commas, each quoted or bare.
std::optional<std::vector<std::string>> parseColumns(std::string_view text)
{
    std::vector<std::string> columns;
    std::size_t i = 0;
    while (true) {
        // After a trailing comma the name is empty and identifier refuses it, as it does an empty
        // text. Spaces aren't skipped: in "id, name" the second name begins with a space and fails
        // the later column check.
        auto column = identifier(text, i, ",");
        if (!column)
            return std::nullopt;
        columns.push_back(std::move(*column));
        if (i == text.size())
            return columns;
        if (text[i] != ',')
            return std::nullopt;
        ++i;
    }
}

// Only one form: column = 'value', the column quoted or bare, quotes inside the value doubled.
std::optional<std::pair<std::string, std::string>> parseWhere(std::string_view where)
{
    std::size_t i = 0;
    const auto spaces = [&] {
        while (i < where.size() && where[i] == ' ')
            ++i;
    };
    spaces();
    auto column = identifier(where, i, " =");
    spaces();
    if (!column || i >= where.size() || where[i] != '=')
        return std::nullopt;
    ++i;
    spaces();
    auto value = quotedText(where, i, '\'');
    spaces();
    // Text after the closing quote, such as a second condition, makes the whole clause
    // unsupported.
    if (!value || i != where.size())
        return std::nullopt;
    return std::pair{std::move(*column), std::move(*value)};
}

bool isColumn(const std::string& table, const std::string& column)
{
    const auto& columns = ShapeLog::columnsOf(table);
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

std::string cursorNow()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Whole division lets requests in the same interval share a cursor: seconds 100 to 119 give 5.
    return std::to_string(seconds / cursorInterval);
}

// The first part stands for the query and the second for the generation, so a reset changes the
// handles of that table's shapes. Columns count in the order given, so id,name and name,id are
// different shapes. std::hash promises equal results only within one run, so a handle need not
// stay valid after a restart.
std::string makeHandle(const ShapeLog::Query& query, std::int64_t generation)
{
    std::string identity = query.userId + '\n' + query.table + '\n';
    if (query.where)
        identity += query.where->first + '=' + query.where->second;
    identity += '\n';
    for (const auto& column : query.columns)
        identity += column + ',';
    return std::to_string(std::hash<std::string>{}(identity) % 100000000) + '-' + std::to_string(generation);
}

void appendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // JSON requires control characters to be escaped. Where char is signed, UTF-8 bytes
            // above 0x7f are negative, and without the cast they would be escaped too instead of
            // passing through.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// One operation as JSON text, written directly: pages hold thousands of them.
std::string message(const std::string& table, const ShapeLog::Operation& operation)
{
    std::string out = "{\"headers\":{\"operation\":";
    appendQuoted(out, operation.operation);
    out += ",\"relation\":[\"public\",";
    appendQuoted(out, table);
    out += "],\"offset\":\"" + std::to_string(operation.seq) + "_0\"},\"key\":";
    appendQuoted(out, "\"public\".\"" + table + "\"/\"" + operation.id + "\"");
    out += ",\"value\":{";
    // ShapeLog::read gives a delete no values, so the id is written from the operation itself.
    if (operation.operation == "delete") {
        out += "\"id\":";
        appendQuoted(out, operation.id);
    } else {
        bool first = true;
        for (const auto& [column, text] : operation.value) {
            if (!first)
                out += ',';
            first = false;
            appendQuoted(out, column);
            out += ':';
            if (text)
                appendQuoted(out, *text);
            else
                out += "null";
        }
    }
    return out + "}}";
}

Json upToDate(std::int64_t lsn)
{
    return Json{{"headers", {{"control", "up-to-date"}, {"global_last_seen_lsn", std::to_string(lsn)}}}};
}

// The shape's columns with their types, as standard clients require on every non-live page. The
// stand-in keeps every value as text and sends it as a string, so every column is text; id is the key.
std::string schemaOf(const ShapeLog::Query& query)
{
    const auto& columns = query.columns.empty() ? ShapeLog::columnsOf(query.table) : query.columns;
    Json schema = Json::object();
    for (const std::string& column : columns) {
        Json type{{"type", "text"}};
        if (column == "id") {
            type["not_null"] = true;
            type["pk_index"] = 0;
        }
        schema[column] = std::move(type);
    }
    return schema.dump();
}

Reply badShapeRequest(const std::string& message)
{
    return errorReply(400, message, "BAD_REQUEST");
}

// A checked request. after is -1 for a snapshot, and generation is the one seen while parsing,
// which the live paths compare again later to notice a reset.
struct ShapeRequest {
    ShapeLog::Query query;
    std::int64_t after = -1;
    std::string handle;
    std::int64_t generation = 0;
    bool live = false;
    bool sse = false;
};

// Gives either the request to serve or a finished refusal. The table is checked first because
// columnsOf and generation throw for an unknown one.
std::variant<ShapeRequest, Reply> parse(const RouteRequest& request, ShapeLog& log)
{
    const httplib::Request& http = request.http;
    ShapeRequest shape;
    shape.query.userId = request.userId;
    const auto table = param(http, "table");
    if (!table || !ShapeLog::hasTable(*table))
        return badShapeRequest("Unknown table");
    shape.query.table = *table;
    const auto offset = param(http, "offset");
    const auto after = offset ? parseOffset(*offset) : std::nullopt;
    if (!after)
        return badShapeRequest("Invalid offset");
    shape.after = *after;
    if (const auto text = param(http, "columns")) {
        auto columns = parseColumns(*text);
        if (!columns)
            return badShapeRequest("Invalid columns");
        for (const std::string& column : *columns) {
            if (!isColumn(*table, column))
                return badShapeRequest("Unknown column");
        }
        shape.query.columns = std::move(*columns);
        // Messages are keyed by id, so a list without it is refused. When no list is given,
        // columns stays empty and stands for all of them.
        if (std::find(shape.query.columns.begin(), shape.query.columns.end(), "id") == shape.query.columns.end())
            return badShapeRequest("The columns must include id");
    }
    if (const auto where = param(http, "where")) {
        shape.query.where = parseWhere(*where);
        if (!shape.query.where || !isColumn(*table, shape.query.where->first))
            return badShapeRequest("Unsupported where clause");
    }
    shape.generation = log.generation(*table);
    shape.handle = makeHandle(shape.query, shape.generation);
    shape.live = param(http, "live") == "true";
    shape.sse = shape.live && param(http, "live_sse") == "true";
    // A snapshot has no earlier state to match and needs no handle. With a position, a missing or
    // different handle means the client's rows belong to another shape or generation; the 409
    // tells it to start over and names the current handle.
    if (shape.after >= 0 && param(http, "handle") != shape.handle) {
        Reply reply = jsonReply(409, Json::array({Json{{"headers", {{"control", "must-refetch"}}}}}));
        reply.headers.emplace_back("electric-handle", shape.handle);
        return reply;
    }
    return shape;
}

std::string offsetAfter(const ShapeLog::Page& page)
{
    // At the end the position jumps to the log's counter, past changes to other tables and users.
    // A partial page has to stop at the last operation sent, or the remaining ones would be
    // skipped.
    if (page.reachedEnd || page.operations.empty())
        return std::to_string(page.lastSeenLsn) + "_inf";
    return std::to_string(page.operations.back().seq) + "_0";
}

Reply catchUp(const ShapeRequest& shape, ShapeLog& log, const ShapeServiceOptions& options)
{
    log.waitWhileHeld(shape.query);
    ShapeLog::Page page = log.read(shape.query, shape.after, options.pageSize);
    if (shape.live && page.operations.empty()) {
        const auto deadline = std::chrono::steady_clock::now() + options.liveHold;
        // Waits on the page's counter and not on shape.after. A change elsewhere wakes it too, but
        // the new read raises the counter, so the loop sleeps again instead of spinning.
        while (page.operations.empty() && log.waitForChange(page.lastSeenLsn, deadline)) {
            // A reset makes the handle out of date. Leaving with the page still empty gives a 204,
            // and the client's next request with a position and this handle gets the 409 from
            // parse.
            if (log.generation(shape.query.table) != shape.generation)
                break;
            log.waitWhileHeld(shape.query);
            page = log.read(shape.query, shape.after, options.pageSize);
        }
        if (page.operations.empty()) {
            Reply reply;
            reply.status = 204;
            reply.headers = {{"electric-handle", shape.handle}, {"electric-cursor", cursorNow()}};
            return reply;
        }
    }
    std::string body = "[";
    // Each message leaves a comma behind. The up-to-date control follows the last one; when more
    // pages remain, that comma is removed instead.
    for (const auto& operation : page.operations)
        body += message(shape.query.table, operation) + ',';
    if (page.reachedEnd)
        body += upToDate(page.lastSeenLsn).dump();
    else if (!page.operations.empty())
        body.pop_back();
    Reply reply;
    reply.body = body + ']';
    // With its charset named the page is sent as it is: compressing megabytes of rows per page would
    // cost the stand-in more than the whole sync costs the client.
    reply.contentType = "application/json; charset=utf-8";
    reply.headers = {{"electric-offset", offsetAfter(page)}, {"electric-handle", shape.handle}};
    if (shape.live)
        reply.headers.emplace_back("electric-cursor", cursorNow());
    else
        reply.headers.emplace_back("electric-schema", schemaOf(shape.query));
    if (page.reachedEnd)
        reply.headers.emplace_back("electric-up-to-date", "");
    return reply;
}

// Sends what follows the offset, then every change as it happens, each batch closed by an
// up-to-date control, until the hold ends, the table is reset or the server stops.
Reply liveStream(const ShapeRequest& shape, ShapeLog& log, const ShapeServiceOptions& options)
{
    // Keeps the stream's place between calls of produce. after moves forward with what was sent,
    // while deadline is fixed at the start, so steady changes don't prolong the stream.
    struct State {
        std::int64_t after;
        std::int64_t generation;
        std::chrono::steady_clock::time_point deadline;
        bool first = true;
        bool ended = false;
    };
    auto state = std::make_shared<State>(
        State{std::max<std::int64_t>(shape.after, 0), shape.generation, std::chrono::steady_clock::now() + options.liveHold});
    Reply reply;
    reply.contentType = "text/event-stream";
    reply.headers = {{"Cache-Control", "no-cache"},
                     {"electric-offset", std::to_string(state->after) + "_inf"},
                     {"electric-handle", shape.handle},
                     {"electric-cursor", cursorNow()}};
    // Each call gives one batch, or no value once the stream is over. log is captured by reference
    // and must outlive the reply, while shape is copied.
    reply.produce = [state, shape, &log, pageSize = options.pageSize]() -> std::optional<std::string> {
        if (state->ended)
            return std::nullopt;
        // The first call doesn't wait, so a client with nothing to catch up on is told so at once.
        if (!state->first && !log.waitForChange(state->after, state->deadline))
            return std::nullopt;
        state->first = false;
        log.waitWhileHeld(shape.query);
        if (log.generation(shape.query.table) != state->generation) {
            // The must-refetch control is the last event: the next call sees ended and gives no
            // value.
            state->ended = true;
            return "data: " + Json{{"headers", {{"control", "must-refetch"}}}}.dump() + "\n\n";
        }
        std::string events;
        ShapeLog::Page page;
        // Reads on to the end, so a batch longer than one page still closes with a single
        // up-to-date. Each operation moves after, which is where the next page starts.
        do {
            page = log.read(shape.query, state->after, pageSize);
            for (const auto& operation : page.operations) {
                events += "data: " + message(shape.query.table, operation) + "\n\n";
                state->after = operation.seq;
            }
        } while (!page.reachedEnd);
        // Steps past changes to other tables and users; otherwise the next wait would return at
        // once because of them.
        state->after = std::max(state->after, page.lastSeenLsn);
        return events + "data: " + upToDate(page.lastSeenLsn).dump() + "\n\n";
    };
    return reply;
}

} // namespace

void addShapeRoutes(Router& router, ShapeLog& log, ShapeServiceOptions options)
{
    // The handler keeps log by reference, so the log must outlive it, while options is copied in.
    router.add("GET", "/api/electric/shape", true, [&log, options](const RouteRequest& request) -> Reply {
        auto parsed = parse(request, log);
        if (auto* reply = std::get_if<Reply>(&parsed))
            return std::move(*reply);
        const auto& shape = std::get<ShapeRequest>(parsed);
        return shape.sse ? liveStream(shape, log, options) : catchUp(shape, log, options);
    });
}

} // namespace keldra::devserver
