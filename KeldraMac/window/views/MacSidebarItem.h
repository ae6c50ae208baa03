#pragma once

#include "core/MacSection.h"

#include <QAbstractButton>

class QLabel;

namespace keldra {

// One section item of the sidebar: a symbol with the count badge over its corner and a small
// title below, filled and marked with the accent bar while selected.
class MacSidebarItem : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int itemHeight = 56;

    MacSidebarItem(MacSection section, QString symbol, QString title, QWidget* parent = nullptr);

    MacSection section() const { return section_; }
    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected);
    bool isHovered() const { return isHovered_; }
    void setHovered(bool hovered);
    int count() const { return count_; }
    void setCount(int count);
    QLabel* badge() const { return badge_; }
    // The symbol's 24-point frame, atop the centred stack of symbol and title.
    QRect symbolFrame() const;

    // "99+" from 100 on; nothing below 1.
    static QString badgeText(int count);

signals:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyleBadge();
    void placeBadge();
    void updateAccessibleName();

    MacSection section_;
    QString symbol_;
    bool isSelected_ = false;
    bool isHovered_ = false;
    int count_ = 0;
    QLabel* badge_;
};

} // namespace keldra
