#pragma once

#include "ImportDraft.h"
#include "core/Error.h"

#include <exception>

namespace keldra {

// An imports request the backend refused, read from its error reply.
class ImportRefusal : public Error {
public:
    // What to do instead when the file was imported before.
    struct Duplicate {
        enum class Action { resume, openExisting };
        Action action = Action::resume;
        // The unfinished draft to resume, or the memory to open.
        QString id;

        bool operator==(const Duplicate&) const = default;
    };

    int status = 0;
    std::optional<QString> code;
    QString message;
    std::optional<Duplicate> duplicate;
    // The backend's current draft, where the reply carries one (after a revision conflict).
    std::optional<ImportDraft> current;

    // None unless the failure is the backend answering with an error status; never throws.
    static std::optional<ImportRefusal> from(const std::exception_ptr& error);

    QString userMessage() const override { return message; }
    bool operator==(const ImportRefusal& other) const;
};

} // namespace keldra
