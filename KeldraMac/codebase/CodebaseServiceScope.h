#pragma once

#include <QString>

namespace keldra {

// The user and backend origin the codebase service works for. Its identifier keeps per-user data
// apart: "service-" and the first 12 bytes of SHA-256(userID + "\n" + origin) in lower-case hex.
struct CodebaseServiceScope {
    QString userID;
    QString origin;

    bool operator==(const CodebaseServiceScope&) const = default;
    QString identifier() const;
};

} // namespace keldra
