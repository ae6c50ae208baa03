#pragma once

#include <filesystem>
#include <memory>

struct evp_pkey_st;
struct x509_st;

namespace keldra::devserver {

// A self-signed certificate for 127.0.0.1 and localhost, made fresh at every start, so that the
// stand-in can serve what the program only fetches over https. Its PEM is the authority a client
// trusts (SSL_CERT_FILE).
class StandInCertificate {
public:
    // Throws std::runtime_error when OpenSSL cannot make one.
    StandInCertificate();
    ~StandInCertificate();

    x509_st* certificate() const { return certificate_.get(); }
    evp_pkey_st* key() const { return key_.get(); }
    // Writes the certificate as PEM; throws std::runtime_error.
    void writePEM(const std::filesystem::path& path) const;

private:
    std::unique_ptr<evp_pkey_st, void (*)(evp_pkey_st*)> key_;
    std::unique_ptr<x509_st, void (*)(x509_st*)> certificate_;
};

} // namespace keldra::devserver
