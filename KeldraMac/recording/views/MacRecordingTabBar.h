#pragma once

#include <QWidget>

#include <array>
#include <optional>

class QPushButton;

namespace keldra {

// The recording screen's tabs, in the order the bar lists them.
enum class MacRecordingTab { transcript, summary, notes };

namespace mac_recording_tab {
const std::array<MacRecordingTab, 3>& allCases();
QString rawValue(MacRecordingTab tab);
std::optional<MacRecordingTab> fromRawValue(const QString& raw);
} // namespace mac_recording_tab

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
