#pragma once

#include "core/Error.h"
#include "core/JsonFwd.h"

#include <QString>

#include <exception>
#include <map>
#include <optional>

namespace keldra {

// The one failure of the action requests: the reply's status (0 when none arrived), a code a
// screen can branch on, a sentence to show and messages for single inputs by input key.
class ActionAPIFailure : public Error {
public:
    // The JSON body of a failed action request as the backend sends it.
    struct Body {
        std::optional<QString> error;
        std::optional<QString> code;
        std::optional<std::map<QString, QString>> fields;
    };

    ActionAPIFailure(int status, QString code, QString message, std::map<QString, QString> fields = {});
    // Any error of an action request turned into its failure; a failure passes unchanged.
    explicit ActionAPIFailure(const std::exception_ptr& error);

    static ActionAPIFailure network();

    int status;
    QString code;
    QString message;
    std::map<QString, QString> fields;

    QString userMessage() const override { return message; }
    bool operator==(const ActionAPIFailure& other) const;
};

void from_json(const json::Json& j, ActionAPIFailure::Body& body);

} // namespace keldra
