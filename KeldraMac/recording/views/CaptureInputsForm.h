#pragma once

#include "app/ContextPackDefinition.h"
#include "recording/CaptureSelection.h"
#include "recording/CaptureTypeControls.h"

#include <QWidget>

#include <optional>
#include <set>
#include <vector>

class QButtonGroup;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace keldra {

// One row per input the selection's pack declares, each with an editor for its kind: a text field,
// a name field with the invitees to pick from, or a segmented choice. It keeps no values: each
// edit goes to update, and the owner hands the form the selection that results.
class CaptureInputsForm : public QWidget {
    Q_OBJECT

public:
    CaptureInputsForm(CaptureSelection selection, std::vector<CapturePerson> suggestedPeople,
                      std::optional<std::set<QString>> only, CaptureSelectionUpdate update, QWidget* parent = nullptr);

    void setSelection(CaptureSelection selection);
    void setSelection(CaptureSelection selection, std::optional<std::set<QString>> only);
    // The key of the row holding the focus, if any.
    std::optional<QString> focusedInputKey() const;
    const std::vector<ContextPackInput>& visibleInputs() const { return inputs_; }

private:
    struct Row {
        ContextPackInput input;
        QWidget* frame = nullptr;
        QLineEdit* field = nullptr;
        QButtonGroup* choices = nullptr;
    };

    void syncRows();
    void showValues();
    QWidget* makeRow(Row& row);
    QLineEdit* makeField(const ContextPackInput& input, const QString& placeholder, bool isName);
    QToolButton* makeSuggestions(const ContextPackInput& input);
    QWidget* makeChoices(Row& row);
    void send(const CaptureSelectionEdit& edit) const;
    void applyColors();

    CaptureSelection selection_;
    std::vector<CapturePerson> suggestedPeople_;
    std::optional<std::set<QString>> only_;
    CaptureSelectionUpdate update_;
    std::vector<ContextPackInput> inputs_;
    std::vector<Row> rows_;
    QVBoxLayout* column_;
};

} // namespace keldra
