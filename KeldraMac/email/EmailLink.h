#pragma once

#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>
#include <set>
#include <variant>

namespace keldra {

// One link of an e-mail body: where it goes, what the e-mail shows for it, the label the reader
// shows, and why it must not be opened without the user's consent.
class EmailLink {
public:
    struct Warning {
        enum class Kind { mismatch, ipAddress, lookalike, scheme, unparseable };
        Kind kind = Kind::unparseable;
        // What the text names (mismatch) or the scheme (scheme), in lower case; empty otherwise.
        QString detail;

        static Warning mismatch(QString shown) { return {Kind::mismatch, std::move(shown)}; }
        static Warning ipAddress() { return {Kind::ipAddress, {}}; }
        static Warning lookalike() { return {Kind::lookalike, {}}; }
        static Warning scheme(QString scheme) { return {Kind::scheme, std::move(scheme)}; }
        static Warning unparseable() { return {Kind::unparseable, {}}; }

        bool operator==(const Warning&) const = default;
    };

    EmailLink() = default;
    EmailLink(const QString& text, const QString& destination);

    QString destination; // as written, trimmed
    std::optional<QUrl> url;
    QString text; // as shown, untrimmed
    QString chip;
    std::optional<Warning> warning;

    bool operator==(const EmailLink&) const = default;

    QString displayTarget() const;
    bool opensDirectly() const { return !warning && url; }

    // The schemes the program opens; compared in lower case.
    static const std::set<QString>& allowedSchemes();

    static std::optional<QUrl> resolveURL(const QString& destination);
    static std::optional<Warning> judge(const QString& text, const std::optional<QUrl>& url);
    static std::optional<QString> hostShown(const QString& text);
    static bool looksLikeAddress(const QString& text);
    static bool isIPAddress(const QString& host);
    // What follows the scheme up to the query, percent-decoded: a mail address or a number.
    static QString addressPart(const QUrl& url);
    // The host in lower case without a leading "www."; none for a URL without a host.
    static std::optional<QString> hostLabel(const QUrl& url);
    static bool isAddressScheme(const QUrl& url);
    static bool textShowsAddress(const QString& text, const QUrl& url);
    static QString shortLabel(const QUrl& url);

private:
    // A URL's scheme and host in lower case, read once for judging and labelling a link.
    struct Parts {
        QString scheme;
        QString host; // fully encoded
    };
    static Parts partsOf(const QUrl& url);
    static std::optional<Warning> judge(const QString& text, const std::optional<QUrl>& url, const Parts& parts);
    static bool textShowsAddress(const QString& text, const QUrl& url, const Parts& parts);
    static QString shortLabel(const QUrl& url, const Parts& parts);
};

std::size_t qHash(const EmailLink& link, std::size_t seed = 0);

} // namespace keldra
