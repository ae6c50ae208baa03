#pragma once

#include "recording/MacRecordingTab.h"

#include <QWidget>

#include <array>

class QPushButton;

namespace keldra {

// The segmented control above the recording screen's content: one segment per tab on a rounded
// track, the selected one raised.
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
    void applyColors();

    MacRecordingTab selected_ = MacRecordingTab::transcript;
    std::array<QPushButton*, 3> segments_{};
};

} // namespace keldra
