#pragma once

#include <QPushButton>

#include <functional>

namespace keldra {

class RecordingViewModel;

// "Done", offered once the recording has run for more than five seconds; it only calls the action
// the screen hands it.
class MacRecordingDoneButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr double minimumDuration = 5;

    MacRecordingDoneButton(RecordingViewModel& viewModel, std::function<void()> action, QWidget* parent = nullptr);

    // Whether a recording of that many seconds offers Done; a time that is not finite counts as 0.
    static bool isOffered(double duration);

private:
    void refresh();
    void applyColors();

    RecordingViewModel& viewModel_;
};

} // namespace keldra
