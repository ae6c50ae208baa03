#pragma once

#include <QWidget>

namespace keldra {

// The debug inspector: the tabs of the debug section and its empty state.
class MacDebugInspectorView : public QWidget {
    Q_OBJECT

public:
    explicit MacDebugInspectorView(QWidget* parent = nullptr);
};

} // namespace keldra
