#pragma once

#include "ui/Color.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace keldra {

// One template on a new-item page: a coloured icon tile, a title that wraps, a one-line subtitle
// and an optional small trailing symbol that turns to the accent while the pointer is over the
// row. The whole row is the button; it tints while hovered and pressed.
class MacTemplateRow : public QAbstractButton {
    Q_OBJECT

public:
    MacTemplateRow(QString symbol, Color tint, QString title, QString subtitle, std::optional<QString> accessory,
                   std::function<void()> action, QWidget* parent = nullptr);

    bool isHovered() const { return isHovered_; }
    std::optional<QColor> currentBackground() const;
    // The colour the accessory is drawn in now.
    QColor accessoryColor() const;
    // The subtitle as drawn at the current width, cut to one line.
    QString shownSubtitle() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    qreal textWidth(int rowWidth) const;
    qreal titleHeight(qreal width) const;

    QString symbol_;
    Color tint_;
    QString title_;
    QString subtitle_;
    std::optional<QString> accessory_;
    bool isHovered_ = false;
};

} // namespace keldra
