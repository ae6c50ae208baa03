#pragma once

#include "ui/Color.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace keldra {

// The clickable header of a foldable section: an icon tile, the title in capitals, an optional
// count badge and a caret at the trailing edge. The whole row is one button that only reports the
// click; the owner flips the section and passes the new open state back. Assistive tools read it as
// a heading that folds on press.
class CollapsibleSectionHeader : public QAbstractButton {
    Q_OBJECT
    // Read by assistive tools as the header's expanded state.
    Q_PROPERTY(bool open READ isOpen)

public:
    CollapsibleSectionHeader(QString title, QString icon, Color tint, Color background, std::optional<int> count,
                             bool isOpen, std::function<void()> toggle,
                             std::optional<QString> accessibilityId = std::nullopt, QWidget* parent = nullptr);

    bool isOpen() const { return isOpen_; }
    void setOpen(bool isOpen);
    void setCount(std::optional<int> count);
    QString shownTitle() const { return title_.toUpper(); }
    // The badge's text; empty when there is no badge.
    QString countText() const { return count_ ? QString::number(*count_) : QString(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF badgeRect() const;
    void updateHint();

    QString title_;
    QString icon_;
    Color tint_;
    Color background_;
    std::optional<int> count_;
    bool isOpen_;
};

} // namespace keldra
