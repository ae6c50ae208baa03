#pragma once

#include "platform/updates/UpdateItem.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace keldra::update_feed {

// The feed's signature lies beside it, at the feed's address with this ending.
inline constexpr char signatureSuffix[] = ".sig";

// The items of a feed whose signature has been checked:
//   <updates><item version="200" shortVersion="2.0" channel="alpha" url="https://…/keldra-200.tar.xz"
//                  length="1234" signature="<Base64 of 64 bytes>"><notes>What changed</notes></item></updates>
// The release notes are optional plain text; markup in them is text, never read as such.
// An item missing a field, with a version that is not a whole number, an address other than https
// or a signature of the wrong size is left out. Throws UpdateError (feedMalformed) when the text is
// not such a document.
std::vector<UpdateItem> parse(const QByteArray& feed);

// Checks the detached signature (Base64 text) over the feed's exact bytes, then parses them.
// Throws UpdateError (feedSignatureInvalid) before reading anything of an unsigned feed.
std::vector<UpdateItem> verifiedItems(const QByteArray& feed, const QByteArray& signatureText,
                                      const QByteArray& publicKey);

// The newest item above the running version among the default channel and the allowed ones; never
// an older or equal one.
std::optional<UpdateItem> newest(const std::vector<UpdateItem>& items, qint64 runningVersion,
                                 const std::set<QString>& allowedChannels);

} // namespace keldra::update_feed
