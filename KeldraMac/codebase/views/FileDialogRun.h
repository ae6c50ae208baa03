#pragma once

#include <QString>

#include <optional>

class QFileDialog;

namespace keldra {

// Runs a file dialog made on the heap and deletes it: the first file chosen, or none when it was
// cancelled or its window went away while it ran.
std::optional<QString> runFileDialog(QFileDialog* panel);

} // namespace keldra
