#pragma once

#include "api/models/ActionInputField.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace keldra {

class ActionFieldRow;
class ActionFieldsModel;

// The inputs of an action, one row each, edited in place against the action's model.
class ActionFieldsView : public QWidget {
    Q_OBJECT

public:
    ActionFieldsView(ActionFieldsModel& model, std::vector<ActionInputField> fields, QWidget* parent = nullptr);

    // The fields in the order given, leaving out "account" and "calendar" unless they block.
    std::vector<ActionInputField> visibleFields() const;
    static std::vector<ActionInputField> visibleFields(const std::vector<ActionInputField>& fields);

    // Shows a new list of inputs; rows whose key stays keep what was typed in them.
    void setFields(std::vector<ActionInputField> fields);
    // The row of the input with this key, or nullptr.
    ActionFieldRow* row(const QString& key) const;

private:
    void layoutRows();

    ActionFieldsModel& model_;
    std::vector<ActionInputField> fields_;
    std::vector<ActionFieldRow*> rows_;
    QVBoxLayout* layout_;
};

} // namespace keldra
