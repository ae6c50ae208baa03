#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace keldra {

// The attribute block in braces after a fence's language word: "{#id key=value flag}". Also the
// attributes of a stored notebook cell.
struct FenceAttributes {
    std::optional<QString> id;
    std::map<QString, QString> values;
    // In order of appearance, repeats kept.
    QStringList flags;

    bool operator==(const FenceAttributes&) const = default;
};

} // namespace keldra
