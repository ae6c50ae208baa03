#pragma once

#include "api/models/EmailContact.h"
#include "api/models/MemoryCalendarEventInfo.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace keldra {

// A participant entry is one string: "You", a name directly followed by "<address>", a bare
// address, or a plain name. Entries are told apart by participantKey(), so the same person written
// with and without a name, or in other capitals, counts once. Own addresses are the signed-in
// user's addresses, lower-cased. None of these fail.

// The address in the entry's brackets, else the whole entry when it holds an at sign; trimmed.
std::optional<QString> participantEmailAddress(const QString& entry);
// The lower-cased address, else the lower-cased entry; trimmed.
QString participantKey(const QString& entry);
// The list with the entry appended, unless the list already has an entry with its key.
QStringList appendingParticipant(const QString& entry, const QStringList& entries);
QString participantDisplayName(const QString& entry);
// One or two upper-cased letters of the display name's first and last word; "?" without a word.
QString participantInitials(const QString& entry);

// A contact as an entry: "You" for the user's own, "Label<address>", or the bare address.
QString participantEntry(const EmailContact& contact, const std::set<QString>& ownAddresses);
// What the user typed, as an entry; none for blank text. A bare address gains its local part as name.
std::optional<QString> participantEntry(const QString& typed, const std::set<QString>& ownAddresses);
// The entries of the invitees that did not decline, in their order, each person once.
QStringList participantsFromInvitees(const std::vector<MemoryCalendarInvitee>& invitees,
                                     const std::set<QString>& ownAddresses);
// The invitees' entries not yet among the entries, in invitee order.
QStringList missingInvitees(const std::vector<MemoryCalendarInvitee>& invitees, const QStringList& entries,
                            const std::set<QString>& ownAddresses);
// Up to `limit` contacts whose label or an address contains the query, without those already
// among the entries; the user's own first, then by label.
std::vector<EmailContact> participantSuggestions(const QString& query, const std::vector<EmailContact>& contacts,
                                                 const QStringList& entries,
                                                 const std::set<QString>& ownAddresses, int limit);

} // namespace keldra
