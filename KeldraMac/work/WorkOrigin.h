#pragma once

#include <QString>

namespace keldra {

// Where some work comes from: a thread, a memory, or the work list itself.
struct WorkOrigin {
    enum class Kind { thread, memory, work };

    Kind kind = Kind::work;
    QString id;
    // The thread's subject or the memory's title.
    QString name;

    bool operator==(const WorkOrigin&) const = default;
};

} // namespace keldra
