#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace keldra::codebase_row {

// Lays a plan step's "Codebase" field row into the section: the label beside a column whose parts
// are made again at every redraw. Gives the column's layout; its parent widget is the column.
QVBoxLayout* install(QWidget& section);

// The row's label, which also names its picker.
QString label();

// Deletes the parts of the last redraw.
void clear(QVBoxLayout& parts);

} // namespace keldra::codebase_row
