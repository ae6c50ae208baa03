#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;

namespace keldra {

class BlockDragSelection;

// Feeds a block stack's pointer gestures to its block selection: a vertical drag of at least 3
// points across the column, and single clicks with Shift for extending. It watches every widget in
// the column and never takes their events, so text selection and buttons inside blocks still work.
class BlockSelectionGestures : public QObject {
public:
    static constexpr qreal minimumDrag = 3;

    BlockSelectionGestures(QWidget* column, BlockDragSelection* selection);
    ~BlockSelectionGestures() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool inColumn(QObject* receiver) const;
    void pressed(const QPointF& at);
    void moved(const QPointF& at);
    void released(const QMouseEvent& event, const QPointF& at);

    QPointer<QWidget> column_;
    QPointer<BlockDragSelection> selection_;
    bool pressing_ = false;
    bool dragging_ = false;
    QPointF start_;
};

} // namespace keldra
