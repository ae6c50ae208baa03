#pragma once

#include "recording/MacRecordingTab.h"

#include <QWidget>

#include <array>

class QPushButton;

namespace keldra {

// The segmented control above the recording screen's content: one segment per tab on a rounded
// track, the selected one raised. A click's choice eases in, ease-in-out over 0.15 s; a choice the
// screen makes itself shows at once.
class MacRecordingTabBar : public QWidget {
    Q_OBJECT

public:
    explicit MacRecordingTabBar(QWidget* parent = nullptr);

    MacRecordingTab selected() const { return selected_; }
    void setSelected(MacRecordingTab tab);
    QPushButton* segment(MacRecordingTab tab) const;

signals:
    void selectedChanged(MacRecordingTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(MacRecordingTab tab);
    void applyColors();

    MacRecordingTab selected_ = MacRecordingTab::transcript;
    std::array<QPushButton*, 3> segments_{};
    // How selected each segment shows: 1 selected, between while a click's choice moves.
    std::array<qreal, 3> shown_{1, 0, 0};
};

} // namespace keldra
