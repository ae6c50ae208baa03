#pragma once

#include "ActionJSON.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace keldra {

// A person as actions carry them: the recipients of an email, the attendees of an event.
struct ActionContact {
    std::optional<QString> name;
    // As given: not trimmed, validated or lower-cased.
    QString email;

    // The address lower-cased: two spellings of one address are one person, yet not equal.
    QString id() const { return email.toLower(); }

    // The contacts of an array of {"email", "name"} objects; elements without a string email are
    // skipped, and anything but an array gives none.
    static std::vector<ActionContact> contacts(const std::optional<ActionJSON>& value);
    // The array form; an empty name is left out.
    static ActionJSON json(const std::vector<ActionContact>& contacts);
    // A typed "Name <address>" or bare address; none when it holds no valid address.
    static std::optional<ActionContact> parse(const QString& text);
    // Whether the whole text is one e-mail address by the program's pattern.
    static bool isValidEmail(const QString& address);

    bool operator==(const ActionContact&) const = default;
};

std::size_t qHash(const ActionContact& contact, std::size_t seed = 0);

} // namespace keldra
