#pragma once

#include <QWidget>

namespace keldra {

struct MacViewEnvironment;

// The home list of threads, shared by the sections whose items open from it.
class MacHomeListView : public QWidget {
    Q_OBJECT

public:
    explicit MacHomeListView(const MacViewEnvironment& env, QWidget* parent = nullptr);
};

} // namespace keldra
