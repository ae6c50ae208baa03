#pragma once

#include <QWidget>

namespace keldra {

// The home list of threads, shared by the sections whose items open from it.
class MacHomeListView : public QWidget {
    Q_OBJECT

public:
    explicit MacHomeListView(QWidget* parent = nullptr);
};

} // namespace keldra
