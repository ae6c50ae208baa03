#pragma once

#include "recording/CaptureSelection.h"
#include "recording/CaptureTypeControls.h"
#include "recording/SummaryProvenance.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace keldra {

class CaptureInputsForm;
class CaptureTypeMenu;

// The capture bar of a memory's screen: the type menu with the owner's accessory beside it, the
// inputs, a failed save's message and, while the summary no longer matches, the offer to
// regenerate it (with a failed regeneration's message). It keeps nothing: the owner hands it new
// values after each change it reports.
class MemoryCaptureBar : public QWidget {
    Q_OBJECT

public:
    struct Values {
        CaptureSelection selection;
        std::optional<SummaryStaleness> staleness;
        std::optional<QString> saveError;
        std::optional<QString> regenerateError;
    };

    // beside may be null; the bar takes it.
    MemoryCaptureBar(Values values, CaptureSelectionUpdate update, std::function<void()> regenerate, QWidget* beside,
                     QWidget* parent = nullptr);

    void setValues(Values values);

private:
    void applyColors();

    Values values_;
    CaptureTypeMenu* menu_;
    CaptureInputsForm* form_;
    QLabel* saveError_;
    QPushButton* regenerate_;
    QLabel* regenerateError_;
};

} // namespace keldra
