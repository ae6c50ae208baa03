#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace keldra {

// A determinate bar of how much of a budget is used: a rounded track filled to the fraction in a
// tint asked for at each paint, so that it follows the appearance. At most 120 points wide.
class AgentBudgetBar : public QWidget {
    Q_OBJECT

public:
    explicit AgentBudgetBar(QWidget* parent = nullptr);

    double fraction() const { return fraction_; }
    // Clamped to 0...1; anything not a number shows an empty bar.
    void setFraction(double fraction);
    QColor tint() const { return tint_(); }
    void setTint(std::function<QColor()> tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    std::function<QColor()> tint_;
};

} // namespace keldra
