#pragma once

#include "api/models/TaskActionPrompt.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <vector>

namespace keldra {

// The context points a step draws on, in order: label, content and, when there is one, the
// quoted passage behind a bar.
class DrawsOnList : public QWidget {
    Q_OBJECT

public:
    explicit DrawsOnList(const std::vector<ContextPoint>& points, QWidget* parent = nullptr);
};

// "1 source" or "N sources": opens the points in a popover under the button.
class DrawsOnButton : public QPushButton {
    Q_OBJECT

public:
    explicit DrawsOnButton(std::vector<ContextPoint> points, QWidget* parent = nullptr);

    static QString countText(std::size_t count);
    bool showsPopover() const { return popover_ != nullptr; }
    void showPopover();

private:
    std::vector<ContextPoint> points_;
    // Cleared by Qt when the popover goes, also while this button is being destroyed.
    QPointer<QWidget> popover_;
};

} // namespace keldra
