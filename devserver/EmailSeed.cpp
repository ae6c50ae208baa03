/*
 * Builds the demo emails that the other mailbox code reads, with no database or network behind
 * them. seededEmailDetail makes a plain detail, and the builders above it overwrite or add fields
 * to show one case each, such as formatting, a shortened body or a disconnected mailbox. They are
 * gathered in two tables, seededReads for single cases by message id and personEmailDetails for a
 * run of mail with one person, and seededEmailRead looks through both. Each table is built on
 * first use and then only read, so callers may hold references to it.
 */
#include "devserver/EmailSeed.h"

#include <map>
#include <stdexcept>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

// refOf and the seededReads table belong to this account alone; only personEmailDetails also
// places mail in a second one.
constexpr const char* seedAccount = "google";
constexpr const char* seedDate = "2025-01-06 09:30:00.000";

// Counts the UTF-16 units in the first bytes of a UTF-8 text. Continuation bytes (10xxxxxx) add
// nothing, and a lead byte adds one unit, or two from 0xF0 up, where the character needs a
// surrogate pair. A three-byte bullet is thus one unit and a four-byte emoji two. The text must be
// valid UTF-8 and the count should end between characters.
std::int64_t utf16Length(const std::string& utf8, std::size_t bytes)
{
    std::int64_t units = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Marks the first place of the part in the body, with the end just past its last unit, so a part
// that occurs twice needs a longer text to reach the second. In formattedEmail "Pricing review"
// becomes 66 to 80. "Draft the budget slides" starts at byte 145 but at unit 143, because the
// bullet before it has three bytes and one unit.
ordered_json span(const std::string& kind, const std::string& body, const std::string& part)
{
    const auto [start, end] = utf16RangeOf(body, part);
    return {{"kind", kind}, {"start", start}, {"end", end}};
}

ordered_json ok(ordered_json detail)
{
    return {{"state", "ok"}, {"detail", std::move(detail)}};
}

ordered_json refOf(const std::string& messageId)
{
    return {{"accountId", seedAccount}, {"messageId", messageId}};
}

ordered_json unavailable(const std::string& state, const std::string& reason, const std::string& messageId,
    ordered_json liveAccess)
{
    return {{"state", state}, {"reason", reason}, {"ref", refOf(messageId)}, {"liveAccess", std::move(liveAccess)}};
}

// A newsletter-like body whose structure comes from the server's spans.
ordered_json formattedEmail()
{
    const std::string id = "em-demo-format";
    const std::string body =
        "Launch notes for January\n"
        "Hi Dana, here is what changed this week.\n"
        "Pricing review\n"
        "Plans now renew monthly. Read the full notes before Friday.\n"
        "\xE2\x80\xA2 Draft the budget slides\n"
        "\xE2\x80\xA2 Book the review room\n"
        "Good docs save meetings.\n"
        "[image: Team photo]\n"
        "Thanks, Priya \xF0\x9F\x8E\x89"; // one character outside the basic plane: two UTF-16 units
    ordered_json detail = seededEmailDetail(seedAccount, id, "gt-demo-format", "Priya Shah <priya@example.com>",
        "Launch notes for January", body, seedDate);
    ordered_json heading = span("heading", body, "Launch notes for January");
    heading["level"] = 1;
    ordered_json subheading = span("heading", body, "Pricing review");
    subheading["level"] = 2;
    ordered_json link = span("link", body, "the full notes");
    link["url"] = "https://example.com/notes/january";
    ordered_json picture = span("image", body, "[image: Team photo]");
    picture["url"] = "https://example.com/pictures/team.png";
    picture["width"] = 320;
    picture["height"] = 180;
    picture["align"] = "center";
    // The spans repeat pieces of the body above word for word. Changing the body without them
    // makes utf16RangeOf throw when the table is first built. The list items leave out the bullet
    // and its space.
    detail["format"] = {{"version", 1},
        {"spans", {heading, subheading, span("strong", body, "renew monthly"), link,
                      span("list_item", body, "Draft the budget slides"), span("list_item", body, "Book the review room"),
                      span("quote", body, "Good docs save meetings."), picture, span("emphasis", body, "Thanks")}},
        {"layout", {{"maxWidth", 600}}}};
    detail["fetchedAt"] = "2025-01-06T09:31:00.250Z";
    detail["liveAccess"] = {{"state", "connected"}};
    detail["indexed"] = {{"chunks", 3}, {"revision", "rev-1"}};
    return ok(std::move(detail));
}

// Plain text with its quoted history and signature: the parser finds the structure itself, and
// folds the history, three lines long, until the reader opens it.
ordered_json plainEmail()
{
    const std::string body =
        "Thanks, the room is booked for Thursday at 10.\n"
        "Agenda: https://example.com/agenda\n\n"
        "-- \nSam\n\n"
        "On Mon, Jan 6, 2025 at 9:30 AM Priya Shah <priya@example.com> wrote:\n"
        "> Can you book the review room?\n"
        "> It needs a screen.\n"
        "> And ten chairs.\n";
    // Uses the provider thread id of formattedEmail, so the two emails name the same conversation.
    ordered_json detail = seededEmailDetail(seedAccount, "em-demo-plain", "gt-demo-format",
        "Sam Ortiz <sam@example.com>", "Re: Launch notes for January", body, seedDate);
    detail["cc"] = {"Priya Shah <priya@example.com>"};
    return ok(std::move(detail));
}

// The first part of a longer message, with attachments the copy may not list in full.
ordered_json shortenedEmail()
{
    ordered_json detail = seededEmailDetail(seedAccount, "em-demo-long", "gt-demo-long",
        "Finance <finance@example.com>", "Quarterly figures", "Revenue grew 12% over the quarter.\n\nDetails by region follow", seedDate);
    detail["truncated"] = true;
    detail["attachments"] = {{{"filename", "figures.xlsx"},
                                 {"mimeType", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
                                 {"size", 48213}},
        ordered_json::object()};
    // The second attachment above is an empty object: the email has it, but no name, type or size
    // is known. A reader has to cope with missing fields there.
    detail["attachmentsKnown"] = false;
    return ok(std::move(detail));
}

// The copy kept with a Thread while the mailbox is disconnected.
ordered_json keptCopy()
{
    ordered_json detail = seededEmailDetail(seedAccount, "em-demo-kept", "gt-demo-kept", "Dana Reyes <dana@example.com>",
        "Budget review", "Here is the budget as we agreed.", seedDate);
    detail["origin"] = "keldraed_snapshot";
    detail["snapshotAt"] = "2025-01-05T16:00:00Z";
    detail["liveAccess"] = {{"state", "disconnected"}, {"problem", "Gmail needs to be connected again."},
        {"retryable", false}, {"reconnect", true}};
    return ok(std::move(detail));
}

ordered_json slashedId()
{
    const std::string id = "msg/with slash";
    return ok(seededEmailDetail(seedAccount, id, "gt-demo-slash", "Ops <ops@example.com>", "Odd id",
        "This message id holds a slash and a space.", seedDate));
}

ordered_json noReadableBody()
{
    // There is no detail in this reply, so what can still be shown, the sender, subject and
    // attachments, travels in headers beside the reason.
    ordered_json reply = unavailable("unavailable", "no_readable_body", "em-demo-nobody", {{"state", "connected"}});
    reply["headers"] = {{"ref", refOf("em-demo-nobody")}, {"gmailThreadId", "gt-demo-nobody"},
        {"subject", "Scanned invoice"}, {"from", "Billing <billing@example.com>"}, {"to", {"demo@keldra.local"}},
        {"cc", ordered_json::array()}, {"date", seedDate},
        {"attachments", {{{"filename", "invoice.pdf"}, {"mimeType", "application/pdf"}, {"size", 90311}}}},
        {"externalUrl", "https://mail.google.com/mail/u/0/#all/em-demo-nobody"}};
    return reply;
}

const std::map<std::string, ordered_json>& seededReads()
{
    // The first call runs the lambda, and the language makes other threads wait for it. If a
    // builder throws, the table is left unset and the next call tries again.
    static const std::map<std::string, ordered_json> reads = [] {
        std::map<std::string, ordered_json> r;
        // The Thread's reply of the demo Thread detail.
        r["18c2f0a9b7d4e2a0"] = ok(seededEmailDetail(seedAccount, "18c2f0a9b7d4e2a0", "1896a836aa457b94",
            "Dana Reyes <dana@example.com>", "Re: Budget review", "Thursday works for me.\n\nDana",
            "2025-01-03 12:00:00.000"));
        r["em-demo-format"] = formattedEmail();
        r["em-demo-plain"] = plainEmail();
        r["em-demo-long"] = shortenedEmail();
        r["em-demo-kept"] = keptCopy();
        r["msg/with slash"] = slashedId();
        r["em-demo-nobody"] = noReadableBody();
        r["em-demo-access"] = unavailable("unavailable", "access", "em-demo-access",
            {{"state", "revoked"}, {"problem", "Access to Gmail was revoked."}, {"retryable", false}, {"reconnect", true}});
        // The one seeded failure that may be retried: its state is "error" and it does not ask to
        // reconnect, unlike the revoked access above.
        ordered_json timedOut = unavailable("error", "mailbox_timeout", "em-demo-timeout",
            {{"state", "degraded"}, {"problem", "Gmail did not answer in time."}, {"retryable", true}});
        timedOut["snapshot"] = {{"state", "ambiguous_revision"}};
        r["em-demo-timeout"] = std::move(timedOut);
        ordered_json incomplete = unavailable("unavailable", "not_found", "em-demo-deleted", {{"state", "connected"}});
        incomplete["snapshot"] = {{"state", "incomplete"}};
        r["em-demo-deleted"] = std::move(incomplete);
        return r;
    }();
    return reads;
}

// Two digits, so that the ids sort as they are numbered.
std::string twoDigits(int n)
{
    // Holds for 0 to 99: 7 gives "07" and 12 gives "12". From 100 on the ids would no longer sort
    // by number.
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

const std::vector<ordered_json>& personEmailDetails()
{
    static const std::vector<ordered_json> details = [] {
        std::vector<ordered_json> list;
        for (int n = 0; n < personEmailCount; ++n) {
            const bool second = n % 3 == 2;
            const std::string account = second ? "google/work" : seedAccount;
            const std::string own = second ? "demo@acme.io" : "demo@keldra.local";
            const bool fromAnn = n % 2 == 0;
            const std::string id = "em-ann-" + twoDigits(n);
            // Three messages to a conversation, newest first over the seed's January.
            ordered_json detail = seededEmailDetail(account, id, "gt-ann-" + twoDigits(n / 3),
                fromAnn ? "Ann Lee <ann.lee@acme.io>" : "Demo User <" + own + ">",
                "Offsite logistics " + std::to_string(personEmailCount - n),
                "Where we stand on the offsite, part " + std::to_string(personEmailCount - n) + ".",
                "2025-01-" + twoDigits(28 - n / 2) + (n % 2 == 0 ? " 17" : " 09") + ":15:00.000");
            detail["to"] = {fromAnn ? own : "ann.lee@acme.io"};
            // Each fifth email, from number 4 on, also has Ann in cc, which a "cc:" search term
            // can match.
            if (n % 5 == 4)
                detail["cc"] = {"ann.lee@acme.io"};
            list.push_back(std::move(detail));
        }
        return list;
    }();
    return details;
}

std::pair<std::int64_t, std::int64_t> utf16RangeOf(const std::string& text, const std::string& part)
{
    const std::size_t at = text.find(part);
    // Seeded text that does not fit its body is a programming error, so it stops here instead of
    // yielding a wrong range.
    if (at == std::string::npos)
        throw std::logic_error("seeded span text not in its body");
    return {utf16Length(text, at), utf16Length(text, at + part.size())};
}

// Fills in what the seeds have in common: one recipient, no cc, no attachments, a whole body and
// revision "rev-1". Callers change the returned copy where their case differs. There is no format
// field unless a caller adds one.
ordered_json seededEmailDetail(const std::string& accountId, const std::string& messageId,
    const std::string& gmailThreadId, const std::string& from, const std::string& subject, const std::string& body,
    const std::string& date)
{
    return {{"ref", {{"accountId", accountId}, {"messageId", messageId}}}, {"gmailThreadId", gmailThreadId},
        {"subject", subject}, {"from", from}, {"to", {"demo@keldra.local"}}, {"cc", ordered_json::array()},
        {"date", date}, {"body", body}, {"bodyRevision", "rev-1"},
        {"externalUrl", "https://mail.google.com/mail/u/0/?authuser=demo@keldra.local#all/" + messageId},
        {"origin", "gmail"}, {"truncated", false}, {"attachments", ordered_json::array()}};
}

std::optional<ordered_json> seededEmailRead(const std::string& accountId, const std::string& messageId)
{
    // Mail with the person is checked first because it lies in both accounts. The table after it
    // is keyed by message id alone, so any other account has to be turned away before the lookup,
    // or it would be given the main account's email.
    for (const ordered_json& detail : personEmailDetails()) {
        if (detail["ref"]["accountId"] == accountId && detail["ref"]["messageId"] == messageId)
            return ok(detail);
    }
    if (accountId != seedAccount)
        return std::nullopt;
    const auto& reads = seededReads();
    const auto found = reads.find(messageId);
    if (found == reads.end())
        return std::nullopt;
    return found->second;
}

} // namespace keldra::devserver
