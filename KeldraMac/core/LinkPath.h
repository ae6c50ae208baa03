#pragma once

#include <QStringList>

#include <optional>

namespace keldra {

class WrittenURL;

// The path of a link to something in the program, in pieces: a web link on the product's web
// domain (or a sub-domain) reads its path; a link of the program's own schemes reads its host
// and path together, so that "ai.keldraapp.mac://threads/X" gives "threads", "X". Empty pieces are
// dropped; pieces stay as written, escapes and case. None for any other link.
struct LinkPath {
    QStringList pieces;
    bool isWebLink = false;

    static std::optional<LinkPath> parse(const WrittenURL& url, const QString& webDomain);
    // The build's web domain.
    static QString defaultWebDomain();

    // Drops one leading "app" or "open"; true when it did.
    bool dropLeadingPrefix();
};

} // namespace keldra
