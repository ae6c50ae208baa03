#pragma once

#include <QString>

namespace keldra {

// SHA-256 of the file's bytes, read in 1 MiB pieces so that memory stays flat, as 64 lower-case
// hex digits. Throws FileSystemError when the file cannot be opened or read.
QString fileSha256Hex(const QString& path);

} // namespace keldra
