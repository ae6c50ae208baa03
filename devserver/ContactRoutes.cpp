/*
 * Answers three signed-in requests about the people a user writes with, building each reply from a
 * fixed table of colleagues and from what the store holds. The contact list joins the user's own
 * entry, the table and a few irregular entries. The table's reply counts also decide whether a
 * person's page shows Threads and memories. The links of e-mail conversations look at the ids
 * alone and point to the newest Thread. ThreadStore hands out Threads oldest first, and both
 * Thread replies depend on that order.
 */
#include "devserver/ContactRoutes.h"

#include "devserver/MemoryRoutes.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/Store.h"
#include "devserver/ThreadStore.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

struct SeededContact {
    const char* id;
    const char* label; // none: the server knows no name
    const char* source;
    // Above zero it is served as "replies" and makes tookPart() true, whatever the source: Gus
    // Hale came from the calendar but counts with 1.
    int replies;
};

// Enough at one domain that a search for it fills more than a suggestion list.
constexpr std::array seededContacts = {
    SeededContact{"ann.lee@acme.io", "Ann Lee", "replied", 14},
    SeededContact{"bo.park@acme.io", "Bo Park", "calendar", 0},
    SeededContact{"cy.diaz@acme.io", "Cy Diaz", "replied", 3},
    SeededContact{"dee.ray@acme.io", "Dee Ray", "calendar", 0},
    SeededContact{"eve.stone@acme.io", "Eve Stone", "replied", 7},
    SeededContact{"finn.cole@acme.io", "Finn Cole", nullptr, 0},
    SeededContact{"gus.hale@acme.io", "Gus Hale", "calendar", 1},
    SeededContact{"ops@acme.io", nullptr, nullptr, 0},
    SeededContact{"hana.ito@example.org", "Hana Ito", "replied", 2},
};

// The user's own entry holds the sign-in address and a second one at the company's domain.
ordered_json selfContact(const Store::User& user)
{
    const std::string& email = *user.email;
    const std::string local = email.substr(0, email.find('@'));
    return ordered_json{{"id", email}, {"label", user.name},
        {"data", {{"isSelf", true}, {"emails", {email, local + "@acme.io"}}, {"source", "self"}}}};
}

// Entries the client must cope with: a label that is only the address, a second entry under an id
// already listed, and one without "data".
ordered_json oddContacts()
{
    return ordered_json::array({
        {{"id", "ivy.moss@example.net"}, {"label", "ivy.moss@example.net"},
            {"data", {{"isSelf", false}, {"emails", {"ivy.moss@example.net"}}}}},
        {{"id", "hana.ito@example.org"}, {"label", "Hana Ito (home)"},
            {"data", {{"isSelf", false}, {"emails", {"hana.ito@example.org"}}}}},
        {{"id", "jo.wade@example.net"}, {"label", "Jo Wade"}},
    });
}

// The own entry comes first when the user has an e-mail, then the nine of the table and the three
// odd ones: 13 entries, or 12 without an own one. Because the odd entries follow the table, the
// repeated id arrives after its first use.
ordered_json contactsOf(const Store& store, const std::string& userId)
{
    ordered_json contacts = ordered_json::array();
    const auto user = store.user(userId);
    if (user && user->email)
        contacts.push_back(selfContact(*user));
    for (const SeededContact& seeded : seededContacts) {
        ordered_json contact{{"id", seeded.id}};
        if (seeded.label)
            contact["label"] = seeded.label;
        ordered_json data{{"isSelf", false}, {"emails", {seeded.id}}};
        if (seeded.source)
            data["source"] = seeded.source;
        if (seeded.replies > 0)
            data["replies"] = seeded.replies;
        contact["data"] = std::move(data);
        contacts.push_back(std::move(contact));
    }
    for (const auto& odd : oddContacts())
        contacts.push_back(odd);
    return contacts;
}

// The refusal text in threadLinksReply() spells the number out, so the two change together.
constexpr std::size_t threadLinksLimit = 20;

// Colleagues who replied took part in the user's newest Threads and memories; anyone else in none.
bool tookPart(const std::vector<std::string>& addresses)
{
    // One matching address is enough, and the comparison is exact, letter case included.
    return std::any_of(addresses.begin(), addresses.end(), [](const std::string& address) {
        return std::any_of(seededContacts.begin(), seededContacts.end(),
            [&](const SeededContact& seeded) { return seeded.replies > 0 && address == seeded.id; });
    });
}

ordered_json threadJSON(const ThreadStore::Thread& thread)
{
    return {{"id", thread.id}, {"subject", thread.subject}, {"summary", "Ongoing with this person."},
        {"updatedAt", thread.createdAt}, {"listSection", thread.listSection}};
}

Reply interactionsReply(Store& store, const RouteRequest& request)
{
    const std::size_t count = request.http.get_param_value_count("address");
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < count; ++i)
        addresses.push_back(request.http.get_param_value("address", i));
    ordered_json threads = ordered_json::array();
    ordered_json memories = ordered_json::array();
    if (tookPart(addresses)) {
        auto all = ThreadStore(store).all(request.userId);
        // Newest first now; with five Threads the loop sends the fifth, fourth and third, with one
        // just that one.
        std::reverse(all.begin(), all.end());
        for (std::size_t i = 0; i < std::min<std::size_t>(3, all.size()); ++i)
            threads.push_back(threadJSON(all[i]));
        memories = newestMemoryItems(store, request.userId, 2);
    }
    return jsonReply(200, ordered_json{{"memories", std::move(memories)}, {"threads", std::move(threads)}});
}

// The even conversations of the colleague's mail belong to the user's newest Thread.
Reply threadLinksReply(Store& store, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isStringList(body->value("gmailThreadIds", ordered_json())))
        return errorReply(400, "gmailThreadIds must be a list of texts", "BAD_REQUEST");
    const auto& ids = (*body)["gmailThreadIds"];
    if (ids.size() > threadLinksLimit)
        return errorReply(400, "At most 20 ids", "BAD_REQUEST");
    const auto all = ThreadStore(store).all(request.userId);
    ordered_json links = ordered_json::object();
    for (const auto& id : ids) {
        const std::string text = id;
        // The order of the tests matters: back() needs a non-empty text, which the prefix ensures,
        // and all.back() below needs a Thread. "gt-ann-4" and "gt-ann-12" are linked, "gt-ann-7"
        // is not, and a bare "gt-ann-" is not either, since '-' minus '0' is -3.
        const bool linked = !all.empty() && text.rfind("gt-ann-", 0) == 0 && (text.back() - '0') % 2 == 0;
        // Every id asked for gets a key, with an empty list when it is not linked; a repeated id
        // fills the same key again.
        links[text] = linked ? ordered_json::array({{{"id", all.back().id}, {"subject", all.back().subject}}})
                             : ordered_json::array();
    }
    return jsonReply(200, ordered_json{{"links", std::move(links)}});
}

} // namespace

// The handlers keep a reference to the store, so it must outlive the router.
void addContactRoutes(Router& router, Store& store)
{
    router.add("GET", "/api/private/email-contacts", true,
        [&store](const RouteRequest& request) { return jsonReply(200, contactsOf(store, request.userId)); });
    router.add("GET", "/api/private/people/interactions", true,
        [&store](const RouteRequest& request) { return interactionsReply(store, request); });
    router.add("POST", "/api/private/people/thread-links", true,
        [&store](const RouteRequest& request) { return threadLinksReply(store, request); });
}

} // namespace keldra::devserver
