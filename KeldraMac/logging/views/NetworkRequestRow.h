#pragma once

#include <QAbstractButton>
#include <QColor>

namespace keldra {

struct CapturedRequest;

// One captured request in the network page's list: its badge, method and time over its path,
// tinted with the accent while selected. Clicking it selects it.
class NetworkRequestRow : public QAbstractButton {
    Q_OBJECT

public:
    NetworkRequestRow(const CapturedRequest& request, bool selected, QWidget* parent = nullptr);

    QString badgeText() const { return badgeText_; }
    QColor badgeColour() const { return badgeColour_; }
    QString method() const { return method_; }
    QString where() const { return where_; }
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString badgeText_;
    QColor badgeColour_;
    QString method_;
    QString time_;
    QString where_;
    bool selected_;
};

} // namespace keldra
