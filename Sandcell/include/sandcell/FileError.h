#pragma once

#include <QString>

#include <stdexcept>

namespace sandcell {

// A file the library may not use as it is, naming its path.
class FileError : public std::runtime_error {
public:
    enum class Code { fileWriteNoPermission };

    FileError(Code code, QString path);

    Code code() const { return code_; }
    const QString& path() const { return path_; }

private:
    Code code_;
    QString path_;
};

} // namespace sandcell
