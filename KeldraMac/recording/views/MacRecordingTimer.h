#pragma once

#include "ui/EqualDigits.h"

namespace keldra {

class RecordingViewModel;

// The elapsed time of the recording, "mm:ss" in digits of equal width, so that it does not jitter
// as it counts.
class MacRecordingTimer : public EqualDigitsLabel {
    Q_OBJECT

public:
    explicit MacRecordingTimer(RecordingViewModel& viewModel, QWidget* parent = nullptr);

private:
    void refresh();
    void applyColors();

    RecordingViewModel& viewModel_;
};

} // namespace keldra
