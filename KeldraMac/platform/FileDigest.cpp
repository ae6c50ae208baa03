#include "platform/FileDigest.h"

#include "platform/FileManager.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace keldra {

namespace {

constexpr qint64 fileDigestReadSize = 1'048'576;

// libcrypto's digest entries, opened with the first file hashed rather than linked: the largest
// set of relocations of all the program's libraries, paid at every start, where files are hashed
// only when they are attached or imported. Kept open for the life of the process.
struct FileDigestEntries {
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
};

std::optional<FileDigestEntries> openFileDigestEntries()
{
    const std::string soname = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* library = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    const auto entry = [library](const char* name) { return ::dlsym(library, name); };
    FileDigestEntries entries{reinterpret_cast<decltype(&EVP_MD_CTX_new)>(entry("EVP_MD_CTX_new")),
                              reinterpret_cast<decltype(&EVP_MD_CTX_free)>(entry("EVP_MD_CTX_free")),
                              reinterpret_cast<decltype(&EVP_sha256)>(entry("EVP_sha256")),
                              reinterpret_cast<decltype(&EVP_DigestInit_ex)>(entry("EVP_DigestInit_ex")),
                              reinterpret_cast<decltype(&EVP_DigestUpdate)>(entry("EVP_DigestUpdate")),
                              reinterpret_cast<decltype(&EVP_DigestFinal_ex)>(entry("EVP_DigestFinal_ex"))};
    const bool complete = entries.newContext && entries.freeContext && entries.sha256 && entries.init
        && entries.update && entries.final;
    return complete ? std::optional(entries) : std::nullopt;
}

// None when the library or an entry is missing.
const FileDigestEntries* fileDigestEntries()
{
    static const std::optional<FileDigestEntries> entries = openFileDigestEntries();
    return entries ? &*entries : nullptr;
}

} // namespace

QString fileSha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileSystemError(FileSystemError::Operation::examine, EACCES, path);
    const FileDigestEntries* evp = fileDigestEntries();
    if (!evp)
        throw FileSystemError(FileSystemError::Operation::examine, ELIBACC, path);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(evp->newContext(), evp->freeContext);
    if (!context || evp->init(context.get(), evp->sha256(), nullptr) != 1)
        throw FileSystemError(FileSystemError::Operation::examine, ENOMEM, path);
    std::vector<char> buffer(fileDigestReadSize);
    while (true) {
        const qint64 read = file.read(buffer.data(), fileDigestReadSize);
        if (read < 0)
            throw FileSystemError(FileSystemError::Operation::examine, EIO, path);
        if (read == 0)
            break;
        evp->update(context.get(), buffer.data(), static_cast<std::size_t>(read));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    evp->final(context.get(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

} // namespace keldra
