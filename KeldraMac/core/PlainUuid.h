#pragma once

#include <QStringView>
#include <QUuid>

#include <optional>

namespace keldra {

// A UUID in its plain text form: 36 characters, hexadecimal digits of either case in groups of 8, 4,
// 4, 4 and 12 joined by hyphens. Ids from peers and stored files come only in this form; QUuid's own
// reading also takes braces and reads past a wrong length, so a malformed id would pass for another.
std::optional<QUuid> plainUuid(QStringView text);

} // namespace keldra
