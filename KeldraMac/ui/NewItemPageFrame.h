#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace keldra::NewItemPageFrame {

// Lays a new-item page out: a vertical scroll over the whole page showing `content`, in which the
// page's column is at most 620 points wide and centred, 32 points from the sides, 48 from the top
// and 32 from the bottom.
void install(QWidget& page, QWidget* content, QVBoxLayout* column, const QString& scrollName);

} // namespace keldra::NewItemPageFrame
