#pragma once

#include <openssl/evp.h>

namespace keldra {

// libcrypto's functions the program uses (file digests, update signatures), opened with their
// first use rather than linked: the largest set of relocations of all the program's libraries,
// paid at every start, where files are hashed and updates checked only now and then. Kept open for
// the life of the process; none when the library or a function is missing.
struct LibCrypto {
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
    decltype(&EVP_PKEY_new_raw_public_key) newPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
};

const LibCrypto* libCrypto();

} // namespace keldra
