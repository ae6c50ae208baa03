#pragma once

#include "notebooks/views/RoundedPanel.h"

class QLabel;
class QToolButton;

namespace keldra {

// Stands where a chart cannot be drawn: why, and its definition under a "Chart spec" disclosure
// that starts folded. Each time it appears it records one warning with the reason.
class ChartUnavailableView : public RoundedPanel {
public:
    ChartUnavailableView(QString json, QString reason, QWidget* parent = nullptr);

    QToolButton* specToggle() const { return toggle_; }
    QLabel* specText() const { return spec_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString reason_;
    QToolButton* toggle_ = nullptr;
    QLabel* spec_ = nullptr;
};

} // namespace keldra
