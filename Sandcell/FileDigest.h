#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace sandcell {

// The lower-case hexadecimal SHA-256 of a file, read in 1 MiB chunks on a worker thread; none when
// it cannot be read.
QCoro::Task<std::optional<QString>> sha256OfFile(QString path);

} // namespace sandcell
