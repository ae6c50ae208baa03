/*
 * Opens libcrypto at run time and fills a table of its digest and signature functions, handing out
 * the table only when it is complete. Callers reach it through one accessor and must check for
 * null.
 */
#include "platform/LibCrypto.h"

#include "platform/OpenedLibrary.h"

#include <openssl/opensslv.h>

#include <optional>
#include <string>

#include <dlfcn.h>

namespace keldra {

namespace {

std::optional<LibCrypto> openLibCrypto()
{
    // The major version comes from the headers the function types were compiled against; major
    // version 3 gives "libcrypto.so.3".
    const std::string soname = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* library = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    LibCrypto f;
    // The chain stops at the first function that cannot be taken, and the partly filled table is
    // then dropped.
    const bool complete = takeFunction(f.newContext, ::dlsym(library, "EVP_MD_CTX_new"))
        && takeFunction(f.freeContext, ::dlsym(library, "EVP_MD_CTX_free"))
        && takeFunction(f.sha256, ::dlsym(library, "EVP_sha256"))
        && takeFunction(f.init, ::dlsym(library, "EVP_DigestInit_ex"))
        && takeFunction(f.update, ::dlsym(library, "EVP_DigestUpdate"))
        && takeFunction(f.final, ::dlsym(library, "EVP_DigestFinal_ex"))
        && takeFunction(f.newPublicKey, ::dlsym(library, "EVP_PKEY_new_raw_public_key"))
        && takeFunction(f.freeKey, ::dlsym(library, "EVP_PKEY_free"))
        && takeFunction(f.verifyInit, ::dlsym(library, "EVP_DigestVerifyInit"))
        && takeFunction(f.verify, ::dlsym(library, "EVP_DigestVerify"));
    return complete ? std::optional(f) : std::nullopt;
}

} // namespace

const LibCrypto* libCrypto()
{
    return openedOnce<LibCrypto, openLibCrypto>();
}

} // namespace keldra
