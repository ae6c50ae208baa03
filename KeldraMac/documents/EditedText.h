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

    bool operator==(const EditedText&) const = default;
};

} // namespace keldra
