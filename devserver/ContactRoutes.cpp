#include "devserver/ContactRoutes.h"

#include "devserver/Router.h"
#include "devserver/Store.h"

#include <nlohmann/json.hpp>

#include <array>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

struct SeededContact {
    const char* id;
    const char* label; // none: the server knows no name
    const char* source;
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
    return contacts;
}

} // namespace

void addContactRoutes(Router& router, Store& store)
{
    router.add("GET", "/api/private/email-contacts", true,
        [&store](const RouteRequest& request) { return jsonReply(200, contactsOf(store, request.userId)); });
}

} // namespace keldra::devserver
