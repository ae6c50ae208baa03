#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace keldra {

// What the notebook runtime does on this computer, by notebook asset id.
struct WorkLocalRuntime {
    QSet<QString> running;
    QSet<QString> starting;
    // The last session error of a notebook's kernel.
    QHash<QString, QString> errors;

    bool operator==(const WorkLocalRuntime&) const = default;

    static const WorkLocalRuntime& empty()
    {
        static const WorkLocalRuntime none;
        return none;
    }
};

} // namespace keldra
