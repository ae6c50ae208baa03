/*
 * Searches a fixed list of seeded emails in memory and answers one page of the hits. searchReply
 * checks the request, resolves accounts and cursor, filters searchableDetails through emailMatches
 * and cuts the page from the full list of hits. No search state is kept between requests: the
 * cursor carries the offset and a fingerprint of the query, so paging works because the details
 * come in the same order each time. The EmailSearchScript, shared with whoever sets it, decides
 * whether meaning search and the second account take part.
 */
#include "devserver/EmailSearchRoutes.h"

#include "devserver/EmailConversationSeed.h"
#include "devserver/EmailSeed.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

// These ids must equal the account ids that the seeded details carry in their ref, because hits
// are filtered by comparing the two.
constexpr const char* mainAccount = "google";
constexpr const char* mainAccountEmail = "demo@keldra.local";
constexpr const char* secondAccount = "google/work";
constexpr const char* secondAccountEmail = "demo@acme.io";

// The demo mailbox's emails that search can find, in the order of its results.
const std::vector<std::string>& searchableIds()
{
    // Seeds that have no detail to search, such as em-demo-nobody and em-demo-timeout, are not
    // listed here.
    static const std::vector<std::string> ids{
        "em-demo-thread-5", "em-demo-thread-4", "em-demo-thread-3", "em-demo-thread-2", "em-demo-thread-1",
        "em-demo-format", "em-demo-plain", "em-demo-long", "em-demo-kept", "msg/with slash", "18c2f0a9b7d4e2a0",
    };
    return ids;
}

std::vector<ordered_json> searchableDetails()
{
    std::vector<ordered_json> details;
    for (const std::string& id : searchableIds()) {
        // An id without a readable detail is skipped, so the list may come out shorter than
        // searchableIds.
        if (auto detail = seededReadableDetail(mainAccount, id))
            details.push_back(std::move(*detail));
    }
    details.insert(details.end(), personEmailDetails().begin(), personEmailDetails().end());
    return details;
}

std::string searchLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool searchContains(const std::string& text, const std::string& part)
{
    return searchLower(text).find(searchLower(part)) != std::string::npos;
}

std::vector<std::string> searchWords(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::string joinedAddresses(const ordered_json& detail, const char* key)
{
    std::string joined;
    for (const auto& address : detail.at(key))
        joined += address.get<std::string>() + ' ';
    return joined;
}

// Which parts of the email a word matched; empty when it matched none.
std::vector<std::string> wordMatches(const ordered_json& detail, const std::string& word, bool native)
{
    const std::string subject = detail.at("subject");
    const std::string from = detail.at("from");
    const std::string body = detail.at("body");
    // A native word is read as a field term only with text on both sides of the colon that fits:
    // "from:dana" gives key "from" and value "dana", checked against the sender's name and address
    // alone. "from:" without a value, or a key not handled below such as "label:x", falls through
    // and is sought whole, colon included.
    const auto colon = word.find(':');
    if (native && colon != std::string::npos && colon + 1 < word.size()) {
        const std::string key = searchLower(word.substr(0, colon));
        const std::string value = word.substr(colon + 1);
        if (key == "from")
            return searchContains(from, value) ? std::vector<std::string>{"from"} : std::vector<std::string>{};
        if (key == "to")
            return searchContains(joinedAddresses(detail, "to"), value) ? std::vector<std::string>{"to"} : std::vector<std::string>{};
        if (key == "cc")
            return searchContains(joinedAddresses(detail, "cc"), value) ? std::vector<std::string>{"cc"} : std::vector<std::string>{};
        if (key == "subject")
            return searchContains(subject, value) ? std::vector<std::string>{"subject"} : std::vector<std::string>{};
    }
    std::vector<std::string> matched;
    if (searchContains(subject, word))
        matched.push_back("subject");
    if (searchContains(from, word))
        matched.push_back("from");
    if (searchContains(body, word))
        matched.push_back("body");
    return matched;
}

// Gathers the parts matched by the words, each part once and in the order first met; one word
// without a match rejects the email. For "budget dana" and the email "Re: Budget review" from Dana
// Reyes, "budget" gives subject and "dana" gives from and body, so the result is subject, from,
// body. A query without words rejects nothing, which is why searchReply refuses such text
// beforehand.
std::optional<std::vector<std::string>> allWordsMatch(const ordered_json& detail, const std::string& query, bool native)
{
    std::vector<std::string> all;
    for (const std::string& word : searchWords(query)) {
        const std::vector<std::string> matched = wordMatches(detail, word, native);
        if (matched.empty())
            return std::nullopt;
        for (const std::string& part : matched) {
            if (std::find(all.begin(), all.end(), part) == all.end())
                all.push_back(part);
        }
    }
    return all;
}

// "(a OR b OR …)" of native search matches when any alternative does; anything else needs every word.
std::optional<std::vector<std::string>> emailMatches(const ordered_json& detail, const std::string& query, bool native)
{
    const std::string separator = " OR ";
    if (!native || query.size() < 2 || query.front() != '(' || query.back() != ')')
        return allWordsMatch(detail, query, native);
    const std::string inner = query.substr(1, query.size() - 2);
    // For "(from:ann OR budget)" the inner text has 18 characters and the separator is at 8, so
    // the first round tests "from:ann". The next starts at 8 + 4 = 12, finds no separator, and min
    // turns npos into 18, which makes "budget" the last alternative. The start then passes the end
    // and the loop stops. Only the first matching alternative supplies the matched parts.
    for (std::size_t start = 0; start <= inner.size();) {
        const std::size_t end = std::min(inner.find(separator, start), inner.size());
        if (auto matched = allWordsMatch(detail, inner.substr(start, end - start), native))
            return matched;
        start = end + separator.size();
    }
    return std::nullopt;
}

std::string searchSnippet(const std::string& body)
{
    std::string snippet;
    for (const char c : body) {
        const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        // Drops leading blanks and folds a run of them into one space, so "Thursday works for
        // me.\n\nDana" becomes "Thursday works for me. Dana".
        if (blank && (snippet.empty() || snippet.back() == ' '))
            continue;
        snippet += blank ? ' ' : c;
        if (snippet.size() >= 120)
            break;
    }
    return snippet;
}

ordered_json searchItem(const ordered_json& detail, const std::vector<std::string>& matchedBy, bool native)
{
    const bool second = detail["ref"]["accountId"] == secondAccount;
    ordered_json item{{"ref", detail.at("ref")}, {"gmailThreadId", detail.at("gmailThreadId")},
        {"accountEmail", second ? secondAccountEmail : mainAccountEmail}, {"subject", detail.at("subject")}, {"from", detail.at("from")},
        {"to", detail.at("to")}, {"date", detail.at("date")}, {"snippet", searchSnippet(detail.at("body"))},
        {"matchedBy", native ? matchedBy : std::vector<std::string>{"semantic"}}};
    // Each meaning hit has the same score, so the score says nothing about order; hits stay in the
    // order of searchableDetails.
    if (!native)
        item["denseScore"] = 0.82;
    item["externalUrl"] = detail.at("externalUrl");
    return item;
}

const char* semanticStateText(EmailSemanticIndex index)
{
    switch (index) {
    case EmailSemanticIndex::noIndex:
        return "no_index";
    case EmailSemanticIndex::unavailable:
        return "unavailable";
    case EmailSemanticIndex::ready:
        break;
    }
    // The ready index is reported as "ok" here, while emailSemanticIndexNamed reads it as "ready".
    return "ok";
}

// How one account's search went: the main account answers, the second one answers only while it is
// connected; meaning search follows the index.
ordered_json accountState(const std::string& id, bool native, EmailSemanticIndex index, bool secondConnected)
{
    // A native search never consults the meaning index, so its state is "skipped" whatever the
    // index is. Any id other than the main one is described as the second account, which relies on
    // requestedAccounts having refused unknown ids.
    const char* semantic = native ? "skipped" : semanticStateText(index);
    if (id == mainAccount)
        return {{"accountId", id}, {"accountEmail", mainAccountEmail}, {"nativeState", "ok"}, {"semanticState", semantic}};
    if (secondConnected)
        return {{"accountId", id}, {"accountEmail", secondAccountEmail}, {"nativeState", "ok"}, {"semanticState", semantic}};
    return {{"accountId", id}, {"accountEmail", secondAccountEmail}, {"nativeState", "unavailable"},
        {"semanticState", "unavailable"}, {"problem", "Connect this Gmail account again to search it."},
        {"retryable", false}, {"reconnect", true}};
}

ordered_json semanticState(EmailSemanticIndex index)
{
    ordered_json state{{"state", semanticStateText(index)}};
    if (index == EmailSemanticIndex::noIndex)
        state["problem"] = "No email has been indexed for meaning search yet.";
    if (index == EmailSemanticIndex::unavailable)
        state["problem"] = "Meaning search is not answering right now.";
    return state;
}

// Ties a cursor to the mode, both texts and the account list. The limit is left out, so a client
// may change the page size between pages. The accounts count as written: leaving them out and
// naming both give different fingerprints, although the same mail is searched. std::hash promises
// equal results only within one run of the program, so a cursor should not be expected to outlive
// the server process.
std::string searchFingerprint(const ordered_json& body)
{
    return std::to_string(std::hash<std::string>{}(body.value("mode", "") + '\n' + body.value("gmailQuery", "") + '\n'
        + body.value("semanticText", "") + '\n' + body.value("accountIds", ordered_json::array()).dump()));
}

// Writes "offset:fingerprint" as two hex digits a byte after the "c1." prefix. Offset 20 with a
// fingerprint of "77" is "20:77", which becomes "c1.32303a3737".
std::string encodeCursor(std::int64_t offset, const std::string& fingerprint)
{
    static const char digits[] = "0123456789abcdef";
    std::string cursor = "c1.";
    for (const char c : std::to_string(offset) + ':' + fingerprint) {
        cursor += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        cursor += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return cursor;
}

// The offset a cursor names, when it was made for this very query.
std::optional<std::int64_t> decodeCursor(const std::string& cursor, const std::string& fingerprint)
{
    // Three prefix characters and pairs of digits always make an odd length, so an even one is
    // refused. Checking the digits here also means that stoi below cannot throw. Only lower case
    // is accepted, as encodeCursor writes it.
    if (cursor.rfind("c1.", 0) != 0 || cursor.size() % 2 == 0
        || cursor.find_first_not_of("0123456789abcdef", 3) != std::string::npos)
        return std::nullopt;
    std::string plain;
    for (std::size_t i = 3; i + 1 < cursor.size(); i += 2)
        plain += char(std::stoi(cursor.substr(i, 2), nullptr, 16));
    const auto colon = plain.find(':');
    // The offset must be one to nine digits, which keeps stoll in range. The first character that
    // is no digit has to be the colon itself; one before it means the offset is not a number.
    if (colon == std::string::npos || colon == 0 || colon > 9 || plain.substr(colon + 1) != fingerprint
        || plain.find_first_not_of("0123456789") < colon)
        return std::nullopt;
    return std::stoll(plain.substr(0, colon));
}

Reply searchRefusal(const std::string& code, const std::string& message)
{
    return jsonReply(400, ordered_json{{"error", {{"code", code}, {"message", message}}}});
}

// The accounts a request names, all of them when it names none; none when one is unknown.
std::optional<std::vector<std::string>> requestedAccounts(const ordered_json& body)
{
    if (!body.contains("accountIds"))
        return std::vector<std::string>{mainAccount, secondAccount};
    if (!isStringList(body["accountIds"]))
        return std::nullopt;
    // Duplicates are kept and yield one account state each. An empty list stays empty, so it
    // searches no account and finds nothing, unlike a request that leaves the list out.
    std::vector<std::string> ids;
    for (const auto& id : body["accountIds"]) {
        if (id != mainAccount && id != secondAccount)
            return std::nullopt;
        ids.push_back(id);
    }
    return ids;
}

Reply searchReply(const EmailSearchScript& script, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body)
        return searchRefusal("invalid_request", "The search request is not JSON.");
    const std::string mode = body->value("mode", "");
    if (mode != "native" && mode != "semantic")
        return searchRefusal("invalid_request", "Choose native or semantic search.");
    const bool native = mode == "native";
    const char* textKey = native ? "gmailQuery" : "semanticText";
    if (!(*body)[textKey].is_string() || searchWords((*body)[textKey]).empty())
        return searchRefusal("invalid_request", "The search has no text.");
    // A limit that is absent or not an integer counts as 20, while an integer outside 1 to 100 is
    // refused.
    const std::int64_t limit = body->contains("limit") && (*body)["limit"].is_number_integer() ? (*body)["limit"].get<std::int64_t>() : 20;
    if (limit < 1 || limit > 100)
        return searchRefusal("invalid_request", "The limit must be between 1 and 100.");
    const auto accounts = requestedAccounts(*body);
    if (!accounts)
        return jsonReply(404, ordered_json{{"error", {{"code", "unknown_account"}, {"message", "That account is not connected."}}}});
    const std::string fingerprint = searchFingerprint(*body);
    std::int64_t offset = 0;
    if (body->contains("cursor")) {
        const auto decoded = (*body)["cursor"].is_string() ? decodeCursor((*body)["cursor"], fingerprint) : std::nullopt;
        if (!decoded)
            return searchRefusal("invalid_cursor", "That page of results is no longer available.");
        offset = *decoded;
    }

    const std::string text = (*body)[textKey];
    // Each setting is read once, so the hits, the account states and the partial flag of one reply
    // agree even if the script changes meanwhile.
    const EmailSemanticIndex index = script.semanticIndex.load();
    const bool secondSearched = script.secondAccountConnected.load();
    const auto searches = [&](const ordered_json& detail) {
        // Three conditions must hold for an email to be searched: meaning search has a ready
        // index, the second account is connected if the email is in it, and the request asked for
        // the account. Native search ignores the index.
        const auto& account = detail["ref"]["accountId"];
        return (native || index == EmailSemanticIndex::ready) && (account != secondAccount || secondSearched)
            && std::find(accounts->begin(), accounts->end(), account) != accounts->end();
    };
    std::vector<ordered_json> hits;
    for (const ordered_json& detail : searchableDetails()) {
        if (const auto matched = searches(detail) ? emailMatches(detail, text, native) : std::nullopt)
            hits.push_back(searchItem(detail, *matched, native));
    }
    const std::int64_t size = limit;
    const std::int64_t total = std::int64_t(hits.size());
    ordered_json items = ordered_json::array();
    // An offset at or past the total leaves the page empty without an error. With 30 hits and a
    // limit of 20, offset 0 gives hits 0 to 19 and a cursor for 20; offset 20 gives 20 to 29 and
    // no cursor, since 40 is not below 30.
    for (std::int64_t i = offset; i < std::min(total, offset + size); ++i)
        items.push_back(hits[std::size_t(i)]);

    ordered_json states = ordered_json::array();
    for (const std::string& id : *accounts)
        states.push_back(accountState(id, native, index, secondSearched));
    ordered_json reply{{"items", std::move(items)}};
    if (!native)
        reply["semantic"] = semanticState(index);
    reply["executed"] = {{"mode", mode}, {textKey, text}, {"includeSpamTrash", false}};
    reply["accounts"] = std::move(states);
    reply["coverage"] = {{"semantic", {{"windowDays", 90}, {"selectionPolicy", "your newest 1,000 emails from the last 90 days"}}}};
    // Partial means that the second account was asked for but is not connected. A meaning index
    // that is not ready is told through the semantic state instead.
    reply["partial"] = !secondSearched && std::find(accounts->begin(), accounts->end(), secondAccount) != accounts->end();
    if (offset + size < total)
        reply["nextCursor"] = encodeCursor(offset + size, fingerprint);
    return jsonReply(200, reply);
}

} // namespace

std::optional<EmailSemanticIndex> emailSemanticIndexNamed(const std::string& name)
{
    for (const EmailSemanticIndex index : {EmailSemanticIndex::ready, EmailSemanticIndex::noIndex, EmailSemanticIndex::unavailable}) {
        // Swaps in "ready" for the text "ok" that semanticStateText gives, so "ok" itself names no
        // state.
        if (name == (index == EmailSemanticIndex::ready ? "ready" : semanticStateText(index)))
            return index;
    }
    return std::nullopt;
}

void addEmailSearchRoutes(Router& router, const EmailSearchScript& script)
{
    // The handler keeps a reference, so the script has to outlive the router's use of it, and a
    // change to it shows in the next search.
    router.add("POST", "/api/private/mobile/emails/search", true,
        [&script](const RouteRequest& request) { return searchReply(script, request); });
}

} // namespace keldra::devserver
