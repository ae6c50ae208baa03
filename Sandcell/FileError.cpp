/*
 * Gives each FileError one fixed message; code and path carry the details.
 */
#include "sandcell/FileError.h"

namespace sandcell {

FileError::FileError(Code code, QString path)
    : std::runtime_error("You don't have permission to save the file in this folder."), code_(code),
      path_(std::move(path))
{
}

} // namespace sandcell
