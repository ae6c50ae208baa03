#pragma once

#include <QFrame>

class QVBoxLayout;

namespace keldra {

// The card that groups a plan surface's content: 16 points of padding, 12 between the parts, the
// card fill with its border and rounded corners.
class PlanGroup : public QFrame {
    Q_OBJECT

public:
    explicit PlanGroup(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

} // namespace keldra
