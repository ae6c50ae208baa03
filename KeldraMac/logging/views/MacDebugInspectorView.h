#pragma once

#include "app/MacViewEnvironment.h"

#include <QString>
#include <QWidget>

#include <array>

class QButtonGroup;
class QVBoxLayout;

namespace keldra {

// The debug inspector: its title, a segmented switch between its three tools and the tool chosen.
// The choice lives with the view: opening the section again starts at Network.
class MacDebugInspectorView : public QWidget {
    Q_OBJECT

public:
    enum class Mode { network, localStores, electric };
    static constexpr std::array<Mode, 3> modes{Mode::network, Mode::localStores, Mode::electric};
    static QString rawValue(Mode mode);

    explicit MacDebugInspectorView(const MacViewEnvironment& env, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QWidget* tool() const { return tool_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeTool(Mode mode);

    MacViewEnvironment env_;
    Mode mode_ = Mode::network;
    QButtonGroup* segments_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* tool_ = nullptr;
};

} // namespace keldra
