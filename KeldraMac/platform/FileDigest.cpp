/*
 * Streams a file through libcrypto's SHA-256 and returns the digest as hex text. Failures carry a
 * fixed errno for their stage: EACCES for opening, ELIBACC for a missing library, ENOMEM for
 * setting up the context, EIO for reading.
 */
#include "platform/FileDigest.h"

#include "platform/FileManager.h"
#include "platform/LibCrypto.h"

#include <QFile>

#include <cerrno>
#include <memory>
#include <vector>

namespace keldra {

namespace {

constexpr qint64 fileDigestReadSize = 1'048'576;

} // namespace

QString fileSha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileSystemError(FileSystemError::Operation::examine, EACCES, path);
    const LibCrypto* evp = libCrypto();
    if (!evp)
        throw FileSystemError(FileSystemError::Operation::examine, ELIBACC, path);
    // The smart pointer frees the context also when a throw below leaves the function.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(evp->newContext(), evp->freeContext);
    if (!context || evp->init(context.get(), evp->sha256(), nullptr) != 1)
        throw FileSystemError(FileSystemError::Operation::examine, ENOMEM, path);
    std::vector<char> buffer(fileDigestReadSize);
    while (true) {
        const qint64 read = file.read(buffer.data(), fileDigestReadSize);
        if (read < 0)
            throw FileSystemError(FileSystemError::Operation::examine, EIO, path);
        // A short read is not the end of the file; only zero bytes are.
        if (read == 0)
            break;
        evp->update(context.get(), buffer.data(), static_cast<std::size_t>(read));
    }
    // Sized for the largest digest; length comes back as 32, which gives 64 hex digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    evp->final(context.get(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

} // namespace keldra
