#pragma once

#include "core/WrittenURL.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace keldra {

// How a permission gate passed in the browser came back: the sign-in callback address
// "…://oauth/complete?status=…&resume=…".
struct ActionGateReturn {
    enum class Status { success, declined, failed, stale };

    Status status = Status::failed;
    // The token sent with the start of the gate, naming the action to resume.
    QString resume;

    // None unless the address is a complete gate return; the scheme is the caller's to check.
    // The host is compared as written: QUrl would lower "OAUTH".
    static std::optional<ActionGateReturn> fromUrl(const WrittenURL& written);
    // One or two ":"-separated pieces of 1 to 64 letters, digits or "-".
    static bool isValidResume(const QString& text);

    // The resume token's task, and its action when it names one (split at the first ":").
    QString taskId() const;
    std::optional<QString> actionId() const;

    static std::optional<Status> statusFromWire(const QString& text);
    static QString wireValue(Status status);

    bool operator==(const ActionGateReturn&) const = default;
};

} // namespace keldra

Q_DECLARE_METATYPE(keldra::ActionGateReturn)
