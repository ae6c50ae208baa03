#include "platform/updates/UpdateSignature.h"

#include "platform/LibCrypto.h"

#include <memory>

namespace keldra::update_signature {

bool verify(const QByteArray& publicKey, QByteArrayView bytes, const QByteArray& signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const LibCrypto* f = libCrypto();
    if (!f)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(f->freeKey)> key(
        f->newPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                        std::size_t(publicKey.size())),
        f->freeKey);
    const std::unique_ptr<EVP_MD_CTX, decltype(f->freeContext)> context(f->newContext(), f->freeContext);
    if (!key || !context || f->verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return f->verify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                     std::size_t(signature.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                     std::size_t(bytes.size()))
        == 1;
}

} // namespace keldra::update_signature
