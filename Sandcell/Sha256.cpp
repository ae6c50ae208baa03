#include "Sha256.h"

#include <openssl/evp.h>

namespace sandcell {

Sha256::Sha256() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free)
{
    restart();
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::add(const char* bytes, std::size_t count)
{
    EVP_DigestUpdate(context_.get(), bytes, count);
}

void Sha256::restart()
{
    EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
}

QString Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_.get(), digest, &length);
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
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool Sha256::isPrefixedDigest(const QString& text)
{
    return text.startsWith(QLatin1String("sha256:")) && isHexDigest(text.mid(7));
}

} // namespace sandcell
