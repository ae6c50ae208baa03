#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

// Asks for the folder of the project that holds a linked item, in a free-standing folder dialog
// that starts at the guess and does not block; none when the user cancels.
QCoro::Task<std::optional<QString>> askForWorkProject(QString guess, QString item);

} // namespace keldra
