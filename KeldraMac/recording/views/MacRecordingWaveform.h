#pragma once

#include <QMetaObject>
#include <QWidget>

#include <array>

namespace keldra {

class MacRecordingWaveBar;
class RecordingViewModel;

// The round level badge of the recording screen: nine bars that follow the session's level while
// it records and lie flat while paused, stopped or hidden. Hidden, it does not even listen to the
// session, so a recording in a background tab redraws nothing here.
class MacRecordingWaveform : public QWidget {
    Q_OBJECT

public:
    MacRecordingWaveform(RecordingViewModel& viewModel, bool isVisible, QWidget* parent = nullptr);

    void setIsVisible(bool isVisible);
    bool isActive() const;
    const std::array<MacRecordingWaveBar*, 9>& bars() const { return bars_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void listen();
    void refresh();

    RecordingViewModel& viewModel_;
    bool isVisible_;
    std::array<MacRecordingWaveBar*, 9> bars_{};
    std::array<QMetaObject::Connection, 3> connections_;
};

} // namespace keldra
