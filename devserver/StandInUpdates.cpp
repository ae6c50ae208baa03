/*
 * Serves signed update releases over HTTP from memory. publish() packs a release, signs the
 * archive and appends both to releases_, and the routes write that list out as XML for each
 * request. The feed holds the request's Host header, so its signature fits only when both are
 * fetched under the same host, with the same releases and fault between the two requests. Routes
 * and public methods share releases_, downloads_ and fault_ under mutex_. Faults are applied while
 * a reply is made, so setting none brings back correct replies without publishing again.
 */
#include "devserver/StandInUpdates.h"

#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/StandInTar.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace keldra::devserver {

namespace {

constexpr char feedPath[] = "/macos/updates/appcast.xml";

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key newKey()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key)
        throw std::runtime_error("OpenSSL could not make an Ed25519 key");
    return Key(key, EVP_PKEY_free);
}

// A file that is missing or does not parse as a key leads to a new key written in its place, and
// then clients holding the old public key reject what is signed from there on. If the file cannot
// be opened for writing, the new key still serves this run and the next start makes another.
Key keptKey(const std::filesystem::path& file)
{
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
        EVP_PKEY* key = PEM_read_PrivateKey(in, nullptr, nullptr, nullptr);
        std::fclose(in);
        if (key)
            return Key(key, EVP_PKEY_free);
    }
    Key key = newKey();
    std::filesystem::create_directories(file.parent_path());
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    return key;
}

std::string sign(EVP_PKEY* key, const std::string& bytes)
{
    // Ed25519 hashes internally, so the digest argument stays null and the message goes through
    // the one-shot EVP_DigestSign; OpenSSL offers no update and final steps for this key type.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // An Ed25519 signature is always 64 bytes. The length goes in as the room available and comes
    // back as the bytes written.
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
               reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())
            != 1)
        throw std::runtime_error("OpenSSL could not sign");
    return signature;
}

// Text as XML character data.
std::string xmlText(const std::string& text)
{
    // One pass over the input, so the ampersand that an escape brings in is not escaped again.
    // Quotes stay as they are: the result fits element text, not an attribute value.
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

std::string base64(const std::string& bytes)
{
    // Base64 gives 4 characters for each 3 bytes begun, and EVP_EncodeBlock adds a terminating
    // zero, hence the extra 1. A 32-byte key takes 4 * 11 + 1 = 45 here and is cut to 44 below; a
    // 64-byte signature ends at 88.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string tarXz(const StandInUpdates::Release& release)
{
    StandInTar tar(StandInTar::Filter::xz);
    // One mode serves all files, so a program such as "bin/keldra" can be run once unpacked; plain
    // data files get the execute bit too.
    for (const auto& [path, bytes] : release.files)
        tar.addFile(path, 0755, bytes);
    if (release.symlinkTarget)
        tar.addLink("bin/link", *release.symlinkTarget);
    return tar.finish();
}

std::string rawPublicKey(EVP_PKEY* key)
{
    std::string raw(32, '\0');
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &length) != 1)
        throw std::runtime_error("OpenSSL could not give the public key");
    return raw;
}

// Changes the middle byte and keeps the length, so a length check still passes and only the
// signature can give the change away. XOR with 0x20 always alters the byte: in 10 bytes, an 'A' at
// index 5 becomes 'a'. Empty input stays empty.
void flipOneByte(std::string& bytes)
{
    if (!bytes.empty())
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
}

} // namespace

// Defined here so that the header needs no OpenSSL types. The foreign key is made anew at each
// start and never written to disk.
struct StandInUpdates::Keys {
    Key own;
    Key foreign;
};

StandInUpdates::StandInUpdates(std::filesystem::path dataDir)
    : keys_(std::make_unique<Keys>(Keys{keptKey(dataDir / "updates" / "ed25519.pem"), newKey()}))
{
}

// Has to stand where Keys is a complete type, because the unique_ptr deletes it here.
StandInUpdates::~StandInUpdates() = default;

std::string StandInUpdates::publicKeyBase64() const
{
    return base64(rawPublicKey(keys_->own.get()));
}

// Packing and signing come before the lock, so requests are not held up by the compression. A
// version published twice is listed twice in the feed, but the download route answers with the
// earlier archive.
void StandInUpdates::publish(const Release& release)
{
    std::string archive = tarXz(release);
    std::string signature = sign(keys_->own.get(), archive);
    std::lock_guard lock(mutex_);
    releases_.push_back({release, std::move(archive), std::move(signature)});
}

// Download counts are left as they are, so they can still be read after the releases are gone.
void StandInUpdates::withdrawAll()
{
    std::lock_guard lock(mutex_);
    releases_.clear();
}

void StandInUpdates::setFault(Fault fault)
{
    std::lock_guard lock(mutex_);
    fault_ = fault;
}

int StandInUpdates::downloads(const std::string& version) const
{
    // Uses find() because operator[] would add an entry and cannot be called on a const map.
    std::lock_guard lock(mutex_);
    const auto found = downloads_.find(version);
    return found == downloads_.end() ? 0 : found->second;
}

StandInUpdates::Release StandInUpdates::scriptRelease(const std::string& version, const std::string& shortVersion,
    std::optional<std::string> channel)
{
    return {version, shortVersion, std::move(channel),
        {{"bin/keldra", "#!/bin/sh\necho \"Keldra " + shortVersion + " (" + version + ")\"\n"},
            {"share/keldra/VERSION", version + "\n"}},
        std::nullopt,
        "Keldra " + shortVersion + " imports PDFs & Word files faster.\n\nUploads cut by a quit come back."};
}

// The caller must hold mutex_; the routes already do, and locking it again here would deadlock.
std::string StandInUpdates::feed(const std::string& host) const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates>\n";
    for (std::size_t index = 0; index < releases_.size(); ++index) {
        const Published& published = releases_[index];
        const Release& release = published.release;
        // Length and signature are copies, so the faults below leave the published release
        // untouched.
        std::size_t length = published.archive.size();
        std::string signature = published.signature;
        if (fault_ == Fault::badArchiveLength)
            --length;
        // This signature is well formed and made with the right key, but over other bytes, so only
        // verifying it against the archive shows the mismatch.
        if (fault_ == Fault::badArchiveSignature)
            signature = sign(keys_->own.get(), published.archive + "other");
        xml += "  <item version=\"" + release.version + "\" shortVersion=\"" + release.shortVersion + "\"";
        if (release.channel)
            xml += " channel=\"" + *release.channel + "\"";
        xml += " url=\"https://" + host + "/macos/updates/keldra-" + release.version + ".tar.xz\" length=\""
            + std::to_string(length) + "\" signature=\"" + base64(signature) + "\"";
        xml += release.notes ? "><notes>" + xmlText(*release.notes) + "</notes></item>\n" : "/>\n";
    }
    return xml + "</updates>\n";
}

void StandInUpdates::addRoutes(Router& router)
{
    router.add("GET", feedPath, false, [this](const RouteRequest& request) {
        std::lock_guard lock(mutex_);
        Reply reply{200, "application/xml", feed(request.http.get_header_value("Host")), {}};
        // Only the served text is changed. The ".sig" route signs the unflipped text, so the two
        // no longer match.
        if (fault_ == Fault::tamperedFeed)
            flipOneByte(reply.body);
        return reply;
    });
    router.add("GET", std::string(feedPath) + ".sig", false, [this](const RouteRequest& request) {
        std::lock_guard lock(mutex_);
        // Signs the text as the feed route would build it, wrong archive lengths and signatures
        // included. Under those two faults the feed's own signature therefore still verifies.
        const std::string signed_ = feed(request.http.get_header_value("Host"));
        EVP_PKEY* key = fault_ == Fault::foreignKey ? keys_->foreign.get() : keys_->own.get();
        return Reply{200, "text/plain", base64(sign(key, signed_)) + "\n", {}};
    });
    router.add("GET", "/macos/updates/{file}", false, [this](const RouteRequest& request) {
        std::lock_guard lock(mutex_);
        const std::string& file = request.params.at("file");
        for (const Published& published : releases_) {
            if (file != "keldra-" + published.release.version + ".tar.xz")
                continue;
            // Counts a request once its name matches a listed release, under a tampered archive
            // too; unknown names are not counted.
            ++downloads_[published.release.version];
            Reply reply{200, "application/x-xz", published.archive, {}};
            if (fault_ == Fault::tamperedArchive)
                flipOneByte(reply.body);
            return reply;
        }
        return notFound();
    });
}

} // namespace keldra::devserver
