#pragma once

#include "app/ContextPackDefinition.h"
#include "recording/CaptureSelection.h"
#include "recording/CaptureTypeControls.h"
#include "ui/RoundedFill.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace keldra {

class CaptureInputsForm;

// Asks, when a recording is finished, for the required inputs still missing. "Write notes" waits
// until none is; "Skip" goes on without them. Both call onContinue; the owner closes the sheet.
// The sheet is its own surface inside a hairline frame, whatever it is shown in.
class CaptureMissingInputsSheet : public RoundedFill {
    Q_OBJECT

public:
    CaptureMissingInputsSheet(CaptureSelection selection, std::vector<ContextPackInput> missing,
                              std::vector<CapturePerson> suggestedPeople, CaptureSelectionUpdate update,
                              std::function<void()> onContinue, QWidget* parent = nullptr);

    // The owner recomputes missing from its selection, so that a row goes once it is filled in.
    void setValues(CaptureSelection selection, std::vector<ContextPackInput> missing);

private:
    void applyColors();

    CaptureSelection selection_;
    std::vector<ContextPackInput> missing_;
    std::vector<CapturePerson> suggestedPeople_;
    CaptureSelectionUpdate update_;
    QLabel* title_;
    QLabel* message_;
    CaptureInputsForm* form_ = nullptr;
    QPushButton* skip_;
    QPushButton* continue_;
};

} // namespace keldra
