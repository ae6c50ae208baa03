/*
 * Turns the JSON of a run claim into a RunClaim, or throws DecodingError at the first member that
 * does not fit. decode parses the bytes and fromJSON walks the result, building one Entry per
 * manifest item through the typed claim helpers. Those helpers share one rule: a null member
 * counts as missing, which is an error for required members and nullopt for optional ones.
 */
#include "sandcell/NotebookRunAPI.h"

#include <cmath>

namespace sandcell {

namespace {

// Returns a reference into the parsed document, so the object must outlive its use.
const JSONValue& claimMember(const JSONValue& object, const char* key)
{
    const JSONValue* member = object[QString::fromLatin1(key)];
    if (!member || member->isNull())
        throw RunClaim::DecodingError(std::string("missing \"") + key + '"');
    return *member;
}

[[noreturn]] void claimTypeMismatch(const char* key, const char* type)
{
    throw RunClaim::DecodingError(std::string("\"") + key + "\" is not " + type);
}

QString claimString(const JSONValue& object, const char* key)
{
    const std::optional<QString> text = claimMember(object, key).string();
    if (!text)
        claimTypeMismatch(key, "a string");
    return *text;
}

// A whole number within 64 bits; 3.0 counts, 3.5 does not.
qint64 claimInteger(const JSONValue& object, const char* key)
{
    // Both readings are needed: integer() supplies the value, and the double exposes a fraction
    // that must be refused.
    const std::optional<double> number = claimMember(object, key).number();
    const std::optional<qint64> whole = claimMember(object, key).integer();
    if (!number || !whole || std::trunc(*number) != *number)
        claimTypeMismatch(key, "an integer");
    return *whole;
}

bool claimHas(const JSONValue& object, const char* key)
{
    const JSONValue* member = object[QString::fromLatin1(key)];
    return member && !member->isNull();
}

std::optional<QString> claimOptionalString(const JSONValue& object, const char* key)
{
    if (!claimHas(object, key))
        return std::nullopt;
    return claimString(object, key);
}

// An absent list and an empty one stay distinct: no key gives nullopt, while [] gives an empty
// vector. One item that is not a string fails the whole claim.
std::optional<std::vector<QString>> claimOptionalStrings(const JSONValue& object, const char* key)
{
    if (!claimHas(object, key))
        return std::nullopt;
    const JSONValue::Array* items = claimMember(object, key).array();
    if (!items)
        claimTypeMismatch(key, "an array");
    std::vector<QString> texts;
    for (const JSONValue& item : *items) {
        const std::optional<QString> text = item.string();
        if (!text)
            claimTypeMismatch(key, "an array of strings");
        texts.push_back(*text);
    }
    return texts;
}

RunClaim::Entry claimEntry(const JSONValue& entry)
{
    // An array item has no key of its own, so the error names the manifest.
    if (!entry.object())
        claimTypeMismatch("manifest", "an array of objects");
    return RunClaim::Entry{claimInteger(entry, "order"),        claimString(entry, "cellId"),
                           claimOptionalString(entry, "name"),  claimString(entry, "kind"),
                           claimInteger(entry, "revision"),     claimString(entry, "sourceHash"),
                           claimString(entry, "source"),        claimOptionalStrings(entry, "refs")};
}

} // namespace

// An entry with no name falls back to its cell id: cellId "c7" alone gives "#c7".
QString RunClaim::Entry::ref() const
{
    return u'#' + name.value_or(cellId);
}

RunClaim RunClaim::decode(const QByteArray& json)
{
    return fromJSON(JSONValue::parse(json));
}

RunClaim RunClaim::fromJSON(const JSONValue& value)
{
    if (!value.object())
        throw DecodingError("a claim is not an object");
    const JSONValue::Array* entries = claimMember(value, "manifest").array();
    if (!entries)
        claimTypeMismatch("manifest", "an array");
    // The manifest's type is checked before these strings are read, so a claim with several faults
    // reports the manifest first. An empty manifest is accepted, and users of the claim must allow
    // for it.
    RunClaim claim{claimString(value, "runId"), claimString(value, "attemptId"), claimString(value, "kind"), {}};
    claim.manifest.reserve(entries->size());
    for (const JSONValue& entry : *entries)
        claim.manifest.push_back(claimEntry(entry));
    return claim;
}

} // namespace sandcell
