#pragma once

#include <QWidget>

#include <optional>

namespace keldra {

// An empty area that moves its window when dragged. A double-click within the top 52 points of
// the window runs the desktop's title-bar double-click action instead.
class WindowDragArea : public QWidget {
    Q_OBJECT

public:
    enum class DoubleClickAction { zoom, minimize, none, fill };

    static constexpr int doubleClickBandHeight = 52;

    explicit WindowDragArea(QWidget* parent = nullptr);

    // The action for the stored setting ("Minimize", "None", "Fill"; none or anything else zooms).
    static DoubleClickAction actionFor(const std::optional<QString>& stored);
    // The desktop's setting in the stored form; read once.
    static std::optional<QString> storedDoubleClickSetting();
    // Replaces the desktop's setting (tests).
    static void setStoredDoubleClickSetting(std::optional<QString> stored);

    static void perform(DoubleClickAction action, QWidget* window);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace keldra
