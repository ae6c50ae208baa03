#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <vector>

namespace keldra {

// A document's text as the server last sent it and as the user is editing it.
struct EditedText {
    struct FormerBase {
        QString text;
        Timestamp at;

        bool operator==(const FormerBase&) const = default;
    };

    QString base;
    QString local;
    std::vector<FormerBase> formerBases;

    // The server now holds text: the old base is remembered with the time it was replaced
    // (entries older than a minute are dropped, at most eight kept); local is left alone.
    void advanceBase(QString text, Timestamp at);

    bool operator==(const EditedText&) const = default;
};

} // namespace keldra
