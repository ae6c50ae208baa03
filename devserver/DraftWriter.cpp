/*
 * Writes a draft from fixed sentences, with a hash of the request choosing among them.
 * draftParagraphs computes the hash once and hands it to the e-mail or the document layout, and
 * draftText joins what comes back. There is no random source, clock or stored state, so changing
 * the hash, the sentence lists or the salts changes the text of existing requests.
 */
#include "devserver/DraftWriter.h"

#include <array>
#include <cstdint>

namespace keldra::devserver {

namespace {

// FNV-1a over the request, so that each request picks its own wording.
std::uint64_t draftSeed(const DraftRequest& request)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (const std::string* part : {&request.kind, &request.title, &request.taskTitle}) {
        // The separator closes each part, so that kind "ab" with title "c" does not feed the same
        // bytes as "a" with "bc". The cast keeps bytes above 127 from being sign-extended into the
        // upper bits.
        for (const char c : *part + '\x1f') {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

// Each salt moves the seed 7 bits further before the remainder is taken: salt 2 shifts by 14. The
// salt must stay between 0 and 9, since 10 would shift a 64-bit value by 70, which is undefined.
template <std::size_t N>
const char* draftPick(const std::array<const char*, N>& choices, std::uint64_t seed, int salt)
{
    return choices[(seed >> (salt * 7)) % N];
}

const std::array<const char*, 3> draftOpenings{
    "This draft sets out where things stand and what is needed next.",
    "Here is a first pass, written to be read in two minutes.",
    "What follows pulls the open points together in one place.",
};

const std::array<const char*, 3> draftPoints{
    "The numbers are **current as of this week**; check them before sharing.",
    "The *main risk* is timing: the dates depend on one decision.",
    "Everyone involved has seen the outline; nobody has objected yet.",
};

const std::array<const char*, 3> draftSteps{
    "Agree on the owner of each open point.",
    "Confirm the dates with the people they depend on.",
    "Send the final version by the end of the week.",
};

std::vector<std::string> emailParagraphs(const DraftRequest& request, std::uint64_t seed)
{
    // Without a task the draft's own title stands in, so the sentence still names something.
    const std::string subject = request.taskTitle.empty() ? request.title : request.taskTitle;
    return {
        "Hi,",
        std::string("Thanks for your note about ") + subject + ". " + draftPick(draftOpenings, seed, 0),
        draftPick(draftPoints, seed, 1),
        std::string("Could we ") + draftPick(draftSteps, seed, 2) + " Let me know what suits you.",
        "Best regards",
    };
}

std::vector<std::string> documentParagraphs(const DraftRequest& request, std::uint64_t seed)
{
    std::vector<std::string> paragraphs{"# " + request.title, "## Summary"};
    std::string summary = std::string("A ") + (request.kind.empty() ? "document" : request.kind);
    if (!request.taskTitle.empty())
        summary += " for \"" + request.taskTitle + "\"";
    paragraphs.push_back(summary + ". " + draftPick(draftOpenings, seed, 0));
    paragraphs.push_back("## Key points");
    // Points use salts 1 to 3 and steps 4 and 5, so no two picks of a document share a shift.
    for (int i = 0; i < 3; ++i)
        paragraphs.push_back(std::string("- ") + draftPick(draftPoints, seed, 1 + i));
    paragraphs.push_back("## Next steps");
    for (int i = 0; i < 2; ++i)
        paragraphs.push_back(std::to_string(i + 1) + ". " + draftPick(draftSteps, seed, 4 + i));
    return paragraphs;
}

} // namespace

std::vector<std::string> draftParagraphs(const DraftRequest& request)
{
    const std::uint64_t seed = draftSeed(request);
    // Any kind other than exactly "email", an empty one included, gets the document layout.
    return request.kind == "email" ? emailParagraphs(request, seed) : documentParagraphs(request, seed);
}

std::string draftText(const DraftRequest& request)
{
    std::string text;
    // Both layouts begin with a non-empty paragraph, so empty text marks the first round and no
    // blank line leads.
    for (const std::string& paragraph : draftParagraphs(request))
        text += (text.empty() ? "" : "\n\n") + paragraph;
    return text;
}

} // namespace keldra::devserver
