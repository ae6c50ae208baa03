// Updates: checking a downloaded archive's Ed25519 signature over the mapped file against SHA-512
// of the same mapped bytes (the digest Ed25519 itself runs over the message; ours over it), and
// the time one install takes to swap the "current" link.

#include "RandomFile.h"

#include "platform/updates/UpdateInstallation.h"
#include "platform/updates/UpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using keldra::bench::SteadyClock;
using keldra::bench::bestOfThree;
using keldra::bench::secondsSince;

constexpr qint64 archiveBytes = 200LL << 20;
constexpr int swaps = 200;

struct Signed {
    QByteArray publicKey;
    QByteArray signature;
};

// Makes a fresh key pair on each call; only the public half leaves, the private key being freed on
// return. A failure at any step gives nullopt.
std::optional<Signed> sign(QByteArrayView bytes)
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                                  EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    Signed result{QByteArray(32, '\0'), QByteArray(64, '\0')};
    // OpenSSL reads each length as the room in the buffer and writes back the size used, so they
    // must match the 32 and 64 bytes allocated above.
    std::size_t keyLength = 32;
    std::size_t signatureLength = 64;
    if (!key || !context || EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(result.publicKey.data()), &keyLength) != 1
        || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(result.signature.data()), &signatureLength,
                          reinterpret_cast<const unsigned char*>(bytes.data()), std::size_t(bytes.size()))
            != 1)
        return std::nullopt;
    return result;
}

bool sha512(QByteArrayView bytes)
{
    // EVP_MAX_MD_SIZE is room enough for any digest OpenSSL makes, SHA-512's 64 bytes included.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    return EVP_Digest(bytes.data(), std::size_t(bytes.size()), digest, &length, EVP_sha512(), nullptr) == 1;
}

// Lays out a version as a tiny executable script, enough for a link swap to have a real target.
bool makeVersion(const keldra::UpdateInstallation& installation, const QString& build)
{
    QDir().mkpath(installation.versionFolder(build) + QStringLiteral("/bin"));
    QFile program(installation.programPath(build));
    if (!program.open(QIODevice::WriteOnly))
        return false;
    program.write("#!/bin/sh\n");
    return program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keldra-200.tar.xz"));
    if (!keldra::bench::writeRandomFile(path, archiveBytes)) {
        std::fprintf(stderr, "bench_updates: the archive could not be written\n");
        return 1;
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // The bytes are a view into this mapping, which lasts until file is destroyed, so file has to
    // outlive every use of them.
    const uchar* mapped = file.map(0, file.size());
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), file.size());
    // A failed mapping is null and is never signed. Signing reads the whole archive, so its pages
    // have been touched before the first timed run.
    const auto signature = mapped ? sign(bytes) : std::nullopt;
    if (!signature) {
        std::fprintf(stderr, "bench_updates: the archive could not be signed\n");
        return 1;
    }
    // The flag is tested before each call, so one failed check keeps it false and skips the
    // remaining runs. The times then mean nothing, and the test below exits before they are
    // printed.
    bool verified = true;
    const double oursSeconds = bestOfThree(
        [&] { verified = verified && keldra::update_signature::verify(signature->publicKey, bytes, signature->signature); });
    bool hashed = true;
    const double referenceSeconds = bestOfThree([&] { hashed = hashed && sha512(bytes); });
    if (!verified || !hashed) {
        std::fprintf(stderr, "bench_updates: the signature did not check out\n");
        return 1;
    }

    const keldra::UpdateInstallation installation(folder.filePath(QStringLiteral("install")));
    if (!makeVersion(installation, QStringLiteral("100")) || !makeVersion(installation, QStringLiteral("200"))) {
        std::fprintf(stderr, "bench_updates: the installation could not be made\n");
        return 1;
    }
    std::vector<double> times;
    for (int swap = 0; swap < swaps; ++swap) {
        const auto start = SteadyClock::now();
        // Alternates the target so that each swap after the first changes the link: swap 0 picks
        // 200, swap 1 picks 100, swap 2 picks 200 again.
        installation.makeCurrent(swap % 2 ? QStringLiteral("100") : QStringLiteral("200"));
        times.push_back(secondsSince(start) * 1000);
    }
    std::sort(times.begin(), times.end());
    // Above 1 means verifying takes longer than the plain hash: 300 ms against 200 ms prints
    // 1.500.
    std::printf("verify_ratio: %.3f\n", oursSeconds / referenceSeconds);
    // The times are already in milliseconds and sorted; index 100 of 200 is the upper median,
    // which a few slow swaps barely move.
    std::printf("swap_ms: %.3f\n", times[times.size() / 2]);
    return 0;
}
