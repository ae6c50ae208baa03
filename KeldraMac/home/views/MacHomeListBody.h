#pragma once

#include <QWidget>

namespace keldra {

// The home list's body: the search row, the scope's sections and their rows. For now an empty
// surface in the place the screen keeps for it.
class MacHomeListBody : public QWidget {
    Q_OBJECT

public:
    explicit MacHomeListBody(QWidget* parent = nullptr);
};

} // namespace keldra
