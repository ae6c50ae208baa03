#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace keldra::update_signature {

// Whether the signature is the Ed25519 signature of the bytes under the 32-byte public key. False
// for keys or signatures of another length, and when libcrypto cannot be opened.
bool verify(const QByteArray& publicKey, QByteArrayView bytes, const QByteArray& signature);

} // namespace keldra::update_signature
