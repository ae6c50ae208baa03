/*
 * Computes SHA-256 digests piece by piece through OpenSSL functions looked up at run time, and
 * checks whether a text has the form of a digest. The first object built loads the function table,
 * which all later ones share. add() feeds the object's context, and hex() finalises and restarts
 * it, so one object can hash several inputs in turn.
 */
#include "Sha256.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <stdexcept>
#include <string>

#include <dlfcn.h>

namespace sandcell {

namespace {

// libcrypto's digest entries, opened with the first hash rather than linked: the largest set of
// relocations of all the program's libraries, paid at every start, where hashing waits for a
// download. Kept open for the life of the process.
struct DigestEntries {
    // decltype does not evaluate its operand, so these types follow OpenSSL's header without
    // creating a link-time reference to libcrypto.
    decltype(&EVP_MD_CTX_new) newContext;
    decltype(&EVP_MD_CTX_free) freeContext;
    decltype(&EVP_sha256) sha256;
    decltype(&EVP_DigestInit_ex) init;
    decltype(&EVP_DigestUpdate) update;
    decltype(&EVP_DigestFinal_ex) final;
};

// Entry must be the type of the function called `name`, since dlsym returns a bare pointer and the
// compiler cannot check the cast. Throwing on a missing symbol keeps null out of the table.
template <class Entry>
Entry digestEntry(void* library, const char* name)
{
    const auto entry = reinterpret_cast<Entry>(::dlsym(library, name));
    if (!entry)
        throw std::runtime_error("OpenSSL's libcrypto has no SHA-256 digest.");
    return entry;
}

DigestEntries openDigestEntries()
{
    // The major version comes from the headers compiled against, so the library matches the
    // declared types: major version 3 gives "libcrypto.so.3".
    const std::string soname = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* library = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error("OpenSSL's libcrypto cannot be loaded.");
    return {digestEntry<decltype(&EVP_MD_CTX_new)>(library, "EVP_MD_CTX_new"),
            digestEntry<decltype(&EVP_MD_CTX_free)>(library, "EVP_MD_CTX_free"),
            digestEntry<decltype(&EVP_sha256)>(library, "EVP_sha256"),
            digestEntry<decltype(&EVP_DigestInit_ex)>(library, "EVP_DigestInit_ex"),
            digestEntry<decltype(&EVP_DigestUpdate)>(library, "EVP_DigestUpdate"),
            digestEntry<decltype(&EVP_DigestFinal_ex)>(library, "EVP_DigestFinal_ex")};
}

// Throws std::runtime_error when the library cannot be opened; a later call tries again.
const DigestEntries& evp()
{
    static const DigestEntries entries = openDigestEntries();
    return entries;
}

} // namespace

Sha256::Sha256() : context_(evp().newContext(), evp().freeContext)
{
    restart();
}

Sha256::~Sha256() = default;
// A moved-from hash has no context left, so it may only be destroyed or assigned to.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::add(const char* bytes, std::size_t count)
{
    evp().update(context_.get(), bytes, count);
}

void Sha256::restart()
{
    evp().init(context_.get(), evp().sha256(), nullptr);
}

QString Sha256::hex()
{
    // The buffer fits OpenSSL's largest digest; for SHA-256 the length comes back as 32, which
    // makes 64 digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    evp().final(context_.get(), digest, &length);
    // A finalised context takes no more data until it is initialised again.
    restart();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

QString Sha256::hexOf(const QByteArray& bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.hex();
}

bool Sha256::isHexDigest(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        // Comparing code units admits ASCII digits only, where QChar's own digit test would also
        // accept those of other scripts.
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool Sha256::isPrefixedDigest(const QString& text)
{
    // 7 is the length of "sha256:". The prefix is case-sensitive, although the digits after it may
    // be of either case.
    return text.startsWith(QLatin1String("sha256:")) && isHexDigest(text.mid(7));
}

} // namespace sandcell
