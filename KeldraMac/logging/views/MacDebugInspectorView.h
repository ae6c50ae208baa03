#pragma once

#include <QWidget>

namespace keldra {

struct MacViewEnvironment;

// The debug inspector: the tabs of the debug section and its empty state.
class MacDebugInspectorView : public QWidget {
    Q_OBJECT

public:
    explicit MacDebugInspectorView(const MacViewEnvironment& env, QWidget* parent = nullptr);
};

} // namespace keldra
