/*
 * Checks an Ed25519 signature with OpenSSL functions looked up at run time. Wrong lengths are
 * refused first, then the table of function pointers is obtained, and the key and context are made
 * through it. A library that does not open, a failed setup and a wrong signature all come out as
 * false, so a caller cannot tell them apart.
 */
#include "platform/updates/UpdateSignature.h"

#include "platform/OpenedLibrary.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <memory>
#include <string>

#include <dlfcn.h>

namespace keldra::update_signature {

namespace {

// libcrypto, opened with the first signature checked (the program links it not, for its start).
struct VerifyFunctions {
    decltype(&EVP_PKEY_new_raw_public_key) newPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
};

std::optional<VerifyFunctions> openVerifyFunctions()
{
    // The name follows the major version of the headers, since the pointer types come from them:
    // major 3 gives "libcrypto.so.3".
    const std::string soname = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* library = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    VerifyFunctions f;
    // The chain stops at the first function takeFunction refuses, and a partly filled table is
    // never handed out.
    const bool complete = takeFunction(f.newPublicKey, ::dlsym(library, "EVP_PKEY_new_raw_public_key"))
        && takeFunction(f.freeKey, ::dlsym(library, "EVP_PKEY_free"))
        && takeFunction(f.newContext, ::dlsym(library, "EVP_MD_CTX_new"))
        && takeFunction(f.freeContext, ::dlsym(library, "EVP_MD_CTX_free"))
        && takeFunction(f.verifyInit, ::dlsym(library, "EVP_DigestVerifyInit"))
        && takeFunction(f.verify, ::dlsym(library, "EVP_DigestVerify"));
    return complete ? std::optional(f) : std::nullopt;
}

} // namespace

bool verify(const QByteArray& publicKey, QByteArrayView bytes, const QByteArray& signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const VerifyFunctions* f = openedOnce<VerifyFunctions, openVerifyFunctions>();
    if (!f)
        return false;
    // The deleters come from the same table, so the library that made an object also frees it;
    // unique_ptr skips the deleter on null.
    const std::unique_ptr<EVP_PKEY, decltype(f->freeKey)> key(
        f->newPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                        std::size_t(publicKey.size())),
        f->freeKey);
    const std::unique_ptr<EVP_MD_CTX, decltype(f->freeContext)> context(f->newContext(), f->freeContext);
    // Ed25519 does its own hashing, so no digest is named here.
    if (!key || !context || f->verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; an error can be negative, which would read as true in a bool.
    return f->verify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                     std::size_t(signature.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                     std::size_t(bytes.size()))
        == 1;
}

} // namespace keldra::update_signature
