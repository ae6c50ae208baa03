#pragma once

#include <QPointer>
#include <QWidget>

namespace keldra {

class BlockDragSelection;

// A hidden child that watches its window's key presses while blocks are selected: Ctrl+C, Ctrl+A
// and Escape go to the block selection instead of the focused widget, unless a text field or
// editor of the window is being edited. Keys of other windows pass untouched.
class BlockKeyMonitor : public QWidget {
public:
    BlockKeyMonitor(BlockDragSelection* controller, QWidget* parent);
    ~BlockKeyMonitor() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool watches(QObject* receiver) const;

    QPointer<BlockDragSelection> controller_;
};

} // namespace keldra
