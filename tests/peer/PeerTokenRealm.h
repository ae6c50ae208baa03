/*
 * Answers GET requests for /token over TLS and keeps a record of what was asked, so a test can
 * check how a client met the challenge. A request goes through answer(), which turns its scopes
 * into access entries with accessOf() and has signedToken() wrap them in a JWT. The server runs on
 * its own thread from the constructor to the destructor, so the recorded lists are guarded by a
 * mutex and handed out as copies. The certificate is held by reference and must outlive the realm.
 */
#pragma once

// A token service for the registry's Bearer challenge: over https on 127.0.0.1, it grants every
// scope asked for with a JWT signed ES256 by the certificate's key, the certificate in its "x5c".

#include "devserver/StandInCertificate.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandcell::peer {

// JWS parts use the URL-safe alphabet without "=" padding; ordinary base64 would put "+", "/" and
// "=" into the token.
inline std::string base64URL(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// JWS wants r and s side by side, 32 bytes each, where OpenSSL gives DER.
inline QByteArray es256Signature(EVP_PKEY* key, const std::string& input)
{
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t length = 0;
    // With a null buffer the second call only reports the largest size a signature can have.
    if (EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(input.data()),
                          input.size())
            != 1)
        return {};
    std::vector<unsigned char> der(length);
    // This call also sets `length` to the bytes really written, which may be fewer than reserved,
    // since the size of an ECDSA signature in DER varies. The parse below must use that value, not
    // der.size().
    if (EVP_DigestSign(context.get(), der.data(), &length, reinterpret_cast<const unsigned char*>(input.data()),
                       input.size())
        != 1)
        return {};
    // d2i_ECDSA_SIG moves the pointer it is given past what it read, so it gets a copy of the
    // address.
    const unsigned char* cursor = der.data();
    const std::unique_ptr<ECDSA_SIG, void (*)(ECDSA_SIG*)> signature(
        d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(length)), ECDSA_SIG_free);
    QByteArray joined(64, '\0');
    auto* out = reinterpret_cast<unsigned char*>(joined.data());
    // The padded form fills with zeros on the left. An r that needs only 31 bytes would otherwise
    // leave s starting at the wrong place, and the signature would fail for some tokens and not
    // for others.
    BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out + 32, 32);
    return joined;
}

// "repository:peer/kernel:pull,push" as a token's access entry.
inline nlohmann::json accessOf(const std::string& scope)
{
    // Splitting at the first and the last colon lets the name contain colons itself. In the
    // example above they are at 10 and 22, giving "repository", the 11 characters "peer/kernel",
    // and actions from 23 on.
    const std::size_t first = scope.find(':');
    const std::size_t last = scope.rfind(':');
    // Fewer than two colons gives a null entry, which answer() leaves out of the token.
    if (first == std::string::npos || last == first)
        return nullptr;
    nlohmann::json actions = nlohmann::json::array();
    // For the example, `start` goes 23, 28, 33 and the loop ends past the size of 32. Because of
    // the <=, a scope ending in a colon or comma still yields a last, empty action.
    for (std::size_t start = last + 1; start <= scope.size();) {
        const std::size_t comma = std::min(scope.find(',', start), scope.size());
        actions.push_back(scope.substr(start, comma - start));
        start = comma + 1;
    }
    return {{"type", scope.substr(0, first)},
            {"name", scope.substr(first + 1, last - first - 1)},
            {"actions", actions}};
}

class PeerTokenRealm {
public:
    // The registry must be configured with these same two values, as they become the token's "aud"
    // and "iss".
    static inline const std::string service = "keldra-peer-registry";
    static inline const std::string issuer = "keldra-peer-realm";

    explicit PeerTokenRealm(const keldra::devserver::StandInCertificate& certificate)
        : certificate_(certificate), server_(certificate.certificate(), certificate.key())
    {
        server_.Get("/token", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        });
        // A kept-alive connection would hold stop() until it times out.
        server_.set_keep_alive_max_count(1);
        // Bound and listening here: connections wait in the backlog until the thread accepts them.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Started last: listen_after_bind() blocks, and by now the route, the port and the members
        // declared after `thread_`, such as the mutex, are in place.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PeerTokenRealm()
    {
        // stop() makes listen_after_bind() return so that the join can finish; destroying a thread
        // that is still joinable would end the program.
        server_.stop();
        thread_.join();
    }
    PeerTokenRealm(const PeerTokenRealm&) = delete;
    PeerTokenRealm& operator=(const PeerTokenRealm&) = delete;

    QString realm() const { return QStringLiteral("https://127.0.0.1:%1/token").arg(port_); }
    // The "scope" parameters of every request, in order, and the services named.
    std::vector<std::string> scopes() const
    {
        const std::lock_guard lock(mutex_);
        return scopes_;
    }
    std::vector<std::string> services() const
    {
        const std::lock_guard lock(mutex_);
        return services_;
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response)
    {
        nlohmann::json access = nlohmann::json::array();
        {
            const std::lock_guard lock(mutex_);
            services_.push_back(request.get_param_value("service"));
            // A client may repeat "scope" for several repositories, so it is read by index.
            for (std::size_t i = 0; i < request.get_param_value_count("scope"); ++i) {
                const std::string scope = request.get_param_value("scope", i);
                // Recorded as received, before parsing, so a scope that gets no access entry still
                // shows up in scopes().
                scopes_.push_back(scope);
                if (nlohmann::json entry = accessOf(scope); !entry.is_null())
                    access.push_back(std::move(entry));
            }
        }
        const std::string token = signedToken(access);
        response.set_content(nlohmann::json{{"token", token}, {"expires_in", 600}}.dump(), "application/json");
    }

    std::string signedToken(const nlohmann::json& access) const
    {
        // The first call only measures; the second writes the DER and advances `cursor`, which is
        // why the buffer keeps its own handle.
        int length = i2d_X509(certificate_.certificate(), nullptr);
        QByteArray der(length, '\0');
        auto* cursor = reinterpret_cast<unsigned char*>(der.data());
        i2d_X509(certificate_.certificate(), &cursor);
        // "x5c" takes ordinary padded base64 of the DER, unlike the token's own parts.
        const nlohmann::json header{{"typ", "JWT"}, {"alg", "ES256"}, {"x5c", {der.toBase64().toStdString()}}};
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // The start lies a minute back to tolerate small clock differences, and the end matches
        // the "expires_in" of 600 that answer() sends. The counter gives each token its own "jti".
        const nlohmann::json claims{{"iss", issuer}, {"sub", "peer-suite"}, {"aud", service}, {"exp", now + 600},
                                    {"nbf", now - 60}, {"iat", now - 60}, {"jti", std::to_string(++issued_)},
                                    {"access", access}};
        // The signature covers exactly these bytes, so the same string is signed and sent; dumping
        // the JSON again for the result would risk a mismatch.
        const std::string input = base64URL(QByteArray::fromStdString(header.dump())) + "."
            + base64URL(QByteArray::fromStdString(claims.dump()));
        return input + "." + base64URL(es256Signature(certificate_.key(), input));
    }

    const keldra::devserver::StandInCertificate& certificate_;
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> scopes_;
    std::vector<std::string> services_;
    // Atomic because requests may be served on several threads and signing happens outside the
    // lock; mutable because signedToken() is const.
    mutable std::atomic<int> issued_{0};
};

} // namespace sandcell::peer
