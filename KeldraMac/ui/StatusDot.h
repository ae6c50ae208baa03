#pragma once

#include "ui/StatusMark.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace keldra {

// A small filled dot in the mark's colour. The working mark adds a ring that grows from the dot's
// edge to 2.25 times its size while fading out, over and over; with reduce motion on, the ring is
// a still halo instead. The widget is always a square of 2.25 x size, so every mark takes the same
// room.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    StatusDot(StatusMark mark, std::optional<QString> label, qreal size, QWidget* parent = nullptr);

    StatusMark mark() const { return mark_; }
    void setMark(StatusMark mark);
    void setLabel(std::optional<QString> label);

    bool isPulsing() const { return pulsing_; }
    bool hasRing() const { return mark_ == StatusMark::working; }
    // The ring as it is drawn now: its opacity and its scale relative to the dot.
    qreal ringOpacity() const;
    qreal ringScale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePulsing();
    void updateAccessibleName();

    StatusMark mark_;
    std::optional<QString> label_;
    qreal size_;
    bool pulsing_ = false;
    QVariantAnimation* pulse_;
};

} // namespace keldra
