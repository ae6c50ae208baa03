#pragma once

#include "platform/updates/UpdateItem.h"

#include <QByteArray>
#include <QString>

namespace keldra::update_archive {

// Checks a downloaded archive against its item (length, then the Ed25519 signature over the mapped
// file), and only then unpacks those same checked bytes into `destination`, which must not exist:
// regular files and folders only, each on a path inside it. The files are written into a sibling
// folder that one rename puts in place, so nothing lies at `destination` unless all was unpacked.
// Throws UpdateError: archiveLengthWrong, archiveSignatureInvalid, archiveUnsafe, installFailed.
void verifyAndUnpack(const QString& archivePath, const UpdateItem& item, const QByteArray& publicKey,
                     const QString& destination);

// Whether an entry's name is a relative path that stays inside the folder it is unpacked into; the
// cleaned path ("bin/keldra") when it is.
std::optional<QString> safeEntryPath(const QString& name);

} // namespace keldra::update_archive
