#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <vector>

namespace keldra {

// A document's text as the server last sent it and as the user is editing it.
struct EditedText {
    // What absorbing a server text did: an echo or known text was ignored, it replaced an unedited
    // local copy, it was merged into the local edits, or the merge failed and the edits were kept.
    enum class AbsorbOutcome { ignored, adopted, merged, conflict };

    struct FormerBase {
        QString text;
        Timestamp at;

        bool operator==(const FormerBase&) const = default;
    };

    QString base;
    QString local;
    std::vector<FormerBase> formerBases;

    // The server now holds text: the old base is remembered with the time it was replaced
    // (entries older than a minute are dropped, at most eight kept); local is left alone. Nothing
    // changes when text is the base already.
    void advanceBase(QString text, Timestamp at);
    // A text the server sent: the base always follows it (unless ignored), and local edits are
    // kept, merged with it where possible.
    AbsorbOutcome absorb(const QString& server, Timestamp at);

    bool operator==(const EditedText&) const = default;
};

} // namespace keldra
