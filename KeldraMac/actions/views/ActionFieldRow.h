#pragma once

#include "api/models/ActionContact.h"
#include "api/models/ActionInputField.h"

#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace keldra {

class ActionFieldsModel;
class FieldRow;

// One input of an action in the form: its label, the editor its control asks for, and under it
// the hint, where the value came from and the model's error for it. Every edit goes straight to
// the model; the row shows what the model holds.
class ActionFieldRow : public QWidget {
    Q_OBJECT

public:
    ActionFieldRow(ActionFieldsModel& model, ActionInputField field, QWidget* parent = nullptr);

    const ActionInputField& field() const { return field_; }
    // Shows another version of the same input; what was typed into the add-contact box stays.
    void setField(ActionInputField field);

    // The text typed into the add-contact box of a contact list.
    QString pendingContact() const { return pendingContact_; }
    void setPendingContact(const QString& text);
    // The message shown under the contact list after an address was refused.
    std::optional<QString> contactError() const { return contactError_; }

    // Adds the typed contact to the list unless its address is there already.
    void commitPendingContact();
    // Drops every contact with exactly this address from the list as shown.
    void removeContact(const ActionContact& contact);

    // The label column's text: the field's label, with " *" when it is required.
    static QString labelText(const ActionInputField& field);

    static constexpr int durationStep = 5;
    static constexpr int shortestDuration = 5;
    static constexpr int longestDuration = 1440;

private:
    // Builds the editor the control asks for; the keyboard moves to it when the row had it.
    void build();
    // Shows what the field says besides its value: its label, names and captions.
    void showField();
    void fillChoices();
    void focusFirstControl(QWidget* editor);
    void refresh();
    void refreshLineText(const QString& text);
    void refreshPlainText(const QString& text);
    QWidget* buildEditor();
    QWidget* buildTextEditor(bool multiline);
    QWidget* buildPicker();
    QWidget* buildDateTimeEditor();
    QWidget* buildDurationStepper();
    QWidget* buildContactList();
    void refreshContacts(const std::optional<ActionJSON>& value);
    void refreshDateTime(const std::optional<ActionJSON>& value);
    void refreshDuration(const std::optional<ActionJSON>& value);
    void fitMultilineHeight();
    void writeText(const QString& text);
    void write(std::optional<ActionJSON> value);
    void showContactError(std::optional<QString> message);

    QPointer<ActionFieldsModel> model_;
    ActionInputField field_;
    QString pendingContact_;
    std::optional<QString> contactError_;
    std::vector<ActionContact> shownContacts_;
    std::int64_t shownMinutes_ = 30;
    QTimeZone zone_;
    bool refreshing_ = false;

    FieldRow* row_ = nullptr;
    QLineEdit* lineEdit_ = nullptr;
    QPlainTextEdit* textEdit_ = nullptr;
    QComboBox* picker_ = nullptr;
    QDateTimeEdit* dateTimeEdit_ = nullptr;
    QPushButton* setDateButton_ = nullptr;
    QLabel* durationTitle_ = nullptr;
    QToolButton* shorter_ = nullptr;
    QToolButton* longer_ = nullptr;
    QVBoxLayout* contactRows_ = nullptr;
    QLineEdit* contactInput_ = nullptr;
    QLabel* contactErrorLabel_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
};

} // namespace keldra
