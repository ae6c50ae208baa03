#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

struct evp_md_ctx_st;

namespace sandcell {

// An incremental SHA-256 over OpenSSL's EVP digests, which use the processor's SHA instructions.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void add(const char* bytes, std::size_t count);
    void add(const QByteArray& bytes) { add(bytes.constData(), static_cast<std::size_t>(bytes.size())); }
    // Starts over as if nothing had been added.
    void restart();
    // The 64 lower-case hexadecimal digits of what was added; the hash starts over.
    QString hex();

    static QString hexOf(const QByteArray& bytes);
    // Whether the text is 64 hexadecimal digits: the only digest text that may name a file.
    static bool isHexDigest(const QString& text);
    // "sha256:" followed by 64 hexadecimal digits.
    static bool isPrefixedDigest(const QString& text);

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

} // namespace sandcell
