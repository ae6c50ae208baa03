/*
 * Works on participants kept as plain strings: "You", a name, an address, or a name with its
 * address in angle brackets. Contacts, typed text and calendar invitees are turned into such
 * entries, and display names and initials are read back out of them. Entries are compared through
 * participantKey, so one address under two names counts as one person. The own addresses passed in
 * must already be lowercase, because they are looked up by a lowercased address.
 */
#include "memories/ParticipantNames.h"

#include "core/Graphemes.h"
#include "core/SpacesAndTabs.h"

#include <algorithm>

namespace keldra {

namespace {

const QString selfEntry = QStringLiteral("You");
const QChar atSign = u'@';

// The part of an address before its at sign: the first non-empty piece, else the whole address.
QString localPart(const QString& address)
{
    // "ann@b" gives "ann" and "@b" gives "b". Only a text made of nothing but at signs leaves no
    // pieces and comes back whole.
    const QStringList pieces = address.split(atSign, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? address : pieces.first();
}

QString bracketed(const QString& name, const QString& address)
{
    // No space is put before the bracket; participantDisplayName trims the name, so entries
    // written with or without one read the same.
    return name + u'<' + address + u'>';
}

bool isOwnAddress(const QString& address, const std::set<QString>& ownAddresses)
{
    return ownAddresses.contains(address.toLower());
}

std::set<QString> participantKeys(const QStringList& entries)
{
    std::set<QString> keys;
    for (const QString& entry : entries)
        keys.insert(participantKey(entry));
    return keys;
}

} // namespace

std::optional<QString> participantEmailAddress(const QString& entry)
{
    // The first "<" and the last ">" bound the address. Without a proper pair the entry is treated
    // as unbracketed text.
    const qsizetype open = entry.indexOf(u'<');
    const qsizetype close = entry.lastIndexOf(u'>');
    if (open >= 0 && close > open) {
        const QString inside = trimmedSpacesAndTabs(entry.mid(open + 1, close - open - 1));
        if (inside.contains(atSign))
            return inside;
        // Brackets without an at sign inside settle the matter: the text outside them is not tried
        // as an address.
        return std::nullopt;
    }
    if (entry.contains(atSign))
        return trimmedSpacesAndTabs(entry);
    return std::nullopt;
}

QString participantKey(const QString& entry)
{
    // "Ann<A@b>" and " a@b" both give "a@b", while a plain "Ann" gives "ann". A name alone
    // therefore never matches the same person's entry with an address.
    return trimmedSpacesAndTabs(participantEmailAddress(entry).value_or(entry)).toLower();
}

QStringList appendingParticipant(const QString& entry, const QStringList& entries)
{
    // The entry already in the list wins, so a later one with the same key does not change how the
    // name is written.
    if (participantKeys(entries).contains(participantKey(entry)))
        return entries;
    QStringList appended = entries;
    appended.append(entry);
    return appended;
}

QString participantDisplayName(const QString& entry)
{
    if (entry == selfEntry)
        return selfEntry;
    const qsizetype open = entry.indexOf(u'<');
    // For "<ann@b>" the name before the bracket is empty, so the code falls through to the address
    // and shows "ann".
    if (open >= 0) {
        const QString name = trimmedSpacesAndTabs(entry.left(open));
        if (!name.isEmpty())
            return name;
    }
    if (const std::optional<QString> address = participantEmailAddress(entry))
        return localPart(*address);
    return entry;
}

QString participantInitials(const QString& entry)
{
    QStringList words;
    QString word;
    // Splits the display name at spaces, dots, underscores and hyphens: "mary.ann-lee" gives three
    // words and the initials "ML", from the first and the last.
    for (const QChar c : participantDisplayName(entry)) {
        if (c == u' ' || c == u'.' || c == u'_' || c == u'-') {
            // The exchange stores the word and empties it in one step; the check keeps repeated
            // separators from adding empty words.
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    // The last word has no separator after it, so it is added here.
    if (!word.isEmpty())
        words.append(word);
    // Reached when the name is empty or consists of separators, such as "--"; first() and last()
    // below need at least one word.
    if (words.isEmpty())
        return QStringLiteral("?");
    QString initials = leadingCharacters(words.first(), 1);
    if (words.size() > 1)
        initials += leadingCharacters(words.last(), 1);
    return initials.toUpper();
}

QString participantEntry(const EmailContact& contact, const std::set<QString>& ownAddresses)
{
    if (contact.isSelf || isOwnAddress(contact.id, ownAddresses))
        return selfEntry;
    const QString label = trimmedSpacesAndTabs(contact.label);
    // A label that merely repeats the id is left out, so the entry is the bare id rather than the
    // same text twice.
    if (!label.isEmpty() && label != contact.id)
        return bracketed(label, contact.id);
    return contact.id;
}

std::optional<QString> participantEntry(const QString& typed, const std::set<QString>& ownAddresses)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Text with a space inside is kept as typed, so "Ann Lee <a@b>" stays whole. What goes on from
    // here has an at sign and no space: "ann@b" becomes "ann<ann@b>".
    if (!text.contains(atSign) || text.contains(u' '))
        return text;
    if (isOwnAddress(text, ownAddresses))
        return selfEntry;
    return bracketed(localPart(text), text);
}

QStringList participantsFromInvitees(const std::vector<MemoryCalendarInvitee>& invitees,
                                     const std::set<QString>& ownAddresses)
{
    QStringList entries;
    for (const MemoryCalendarInvitee& invitee : invitees) {
        if (invitee.rsvp == QStringLiteral("declined"))
            continue;
        const QString name = trimmedSpacesAndTabs(invitee.name.value_or(QString()));
        const QString address = trimmedSpacesAndTabs(invitee.email.value_or(QString()));
        QString entry;
        // The self flag comes first, then the address, then the name; an invitee with none of
        // these is skipped. An address without a name borrows its local part as the name.
        if (invitee.isSelf)
            entry = selfEntry;
        else if (!address.isEmpty())
            entry = isOwnAddress(address, ownAddresses) ? selfEntry : bracketed(name.isEmpty() ? localPart(address) : name, address);
        else if (!name.isEmpty())
            entry = name;
        else
            continue;
        // Adding through appendingParticipant removes duplicates: a user invited under two own
        // addresses appears as one "You", at the first place.
        entries = appendingParticipant(entry, entries);
    }
    return entries;
}

QStringList missingInvitees(const std::vector<MemoryCalendarInvitee>& invitees, const QStringList& entries,
                            const std::set<QString>& ownAddresses)
{
    // Comparing keys means that an invitee whose name was edited in the list, but whose address
    // was kept, is not reported as missing.
    const std::set<QString> present = participantKeys(entries);
    QStringList missing;
    for (const QString& entry : participantsFromInvitees(invitees, ownAddresses)) {
        if (!present.contains(participantKey(entry)))
            missing.append(entry);
    }
    return missing;
}

std::vector<EmailContact> participantSuggestions(const QString& query, const std::vector<EmailContact>& contacts,
                                                 const QStringList& entries,
                                                 const std::set<QString>& ownAddresses, int limit)
{
    const QString needle = trimmedSpacesAndTabs(query).toLower();
    // An empty needle would match every contact, since contains() is true for an empty string. A
    // negative limit would turn into a huge size in the cast below.
    if (needle.isEmpty() || limit <= 0)
        return {};
    const std::set<QString> present = participantKeys(entries);
    std::vector<EmailContact> found;
    for (const EmailContact& contact : contacts) {
        const bool matches = contact.label.toLower().contains(needle)
                             || std::any_of(contact.emails.begin(), contact.emails.end(), [&](const QString& email) {
                                    return email.toLower().contains(needle);
                                });
        // The contact is first turned into the entry it would add, so the user's own contact is
        // left out once "You" is in the list.
        if (matches && !present.contains(participantKey(participantEntry(contact, ownAddresses))))
            found.push_back(contact);
    }
    // The user's own contacts come first, then the rest by lowercased label. The stable sort keeps
    // the incoming order for equal labels.
    std::stable_sort(found.begin(), found.end(), [](const EmailContact& a, const EmailContact& b) {
        if (a.isSelf != b.isSelf)
            return a.isSelf;
        return a.label.toLower() < b.label.toLower();
    });
    // Cut after sorting, so the limit keeps the first contacts in sorted order rather than the
    // first ones found.
    if (found.size() > static_cast<std::size_t>(limit))
        found.resize(static_cast<std::size_t>(limit));
    return found;
}

} // namespace keldra
