#pragma once

#include <QString>

#include <optional>

namespace keldra {

// One choice of a grouped row list. The owner encodes in `id` what the row stands for.
struct MailRow {
    QString id;
    QString title;
    bool isEnabled = true;
    std::optional<QString> detail;

    bool operator==(const MailRow&) const = default;
};

} // namespace keldra
