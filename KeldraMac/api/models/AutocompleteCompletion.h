#pragma once

#include <QString>
#include <QUuid>

namespace keldra {

// An autocompletion entry; never exchanged with the backend.
struct AutocompleteCompletion {
    QUuid id;
    QString text;
    QString category;
    qint64 mode = 0;

    bool operator==(const AutocompleteCompletion&) const = default;
};

} // namespace keldra
