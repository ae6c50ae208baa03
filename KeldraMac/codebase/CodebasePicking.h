#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The program's choosers of a folder or a program on disk; each runs modally and gives the chosen
// path, or none when the user cancels.
class CodebasePicking {
public:
    virtual ~CodebasePicking() = default;
    virtual std::optional<QString> chooseFolder(const QString& message) = 0;
    virtual std::optional<QString> chooseProgram(const QString& message) = 0;
};

} // namespace keldra
