/*
 * Builds a P-256 key and a certificate signed with that same key, then can write the certificate
 * out as PEM. The constructor fills in the fields and extensions first and signs last, because the
 * signature covers what was set before it. A failed step it checks throws, and the smart pointers
 * free what was already made.
 */
#include "devserver/StandInCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace keldra::devserver {

namespace {

void addStandInExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // Without a configuration database the value has to be complete in itself. Issuer and subject
    // are the same certificate here.
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("the stand-in's certificate cannot be made");
    // The certificate takes a copy, so the extension is still ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

} // namespace

StandInCertificate::StandInCertificate()
    : key_(EVP_EC_gen("P-256"), EVP_PKEY_free), certificate_(X509_new(), X509_free)
{
    if (!key_ || !certificate_)
        throw std::runtime_error("the stand-in's certificate cannot be made");
    X509* certificate = certificate_.get();
    // Versions count from zero: 2 means X.509 v3, which extensions need.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from an hour ago, which tolerates a client clock running slightly behind, until seven
    // days ahead.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7L * 24 * 3600);
    X509_set_pubkey(certificate, key_.get());
    // This name belongs to the certificate and must not be freed; setting it as issuer below
    // copies it.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Keldra stand-in"), -1,
        -1, 0);
    X509_set_issuer_name(certificate, name);
    addStandInExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    addStandInExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addStandInExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    if (X509_sign(certificate, key_.get(), EVP_sha256()) <= 0)
        throw std::runtime_error("the stand-in's certificate cannot be signed");
}

StandInCertificate::~StandInCertificate() = default;

void StandInCertificate::writePEM(const std::filesystem::path& path) const
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        throw std::runtime_error("the stand-in's certificate cannot be written");
    const bool written = PEM_write_X509(file, certificate_.get()) == 1;
    // fclose comes first in the test, so the file is closed even after a failed write, and an
    // error while flushing is reported too.
    if (std::fclose(file) != 0 || !written)
        throw std::runtime_error("the stand-in's certificate cannot be written");
}

} // namespace keldra::devserver
