/*
 * Builds one form row whose editor depends on the field's control name, and keeps it in step with
 * the model. A user's edit goes through write() to the model, and the model's changed signal runs
 * refresh(), which reads the value back into whichever editor exists. Null pointers tell
 * showField() and refresh() which editors are absent, so build() resets them before it makes a new
 * one. The refreshing_ flag keeps values set by refresh() from being written back as edits.
 * Contact text not yet added, and its error, are held by the row and survive a rebuild.
 */
#include "actions/views/ActionFieldRow.h"

#include "actions/ActionFieldsModel.h"
#include "actions/DurationText.h"
#include "platform/LocalDateTime.h"
#include "ui/Appearance.h"
#include "ui/FieldRow.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace keldra {

namespace {

const QString fieldChooseEntry = QStringLiteral("Choose\u2026");
const QString fieldContactRefused = QStringLiteral("Enter a full email address.");
constexpr int fieldShortestLines = 3;
constexpr int fieldLongestLines = 6;
// Stands in when the value is missing or isn't a number, so a stepper without a value shows 30
// minutes.
constexpr std::int64_t fieldDefaultMinutes = 30;

// The text a text field or picker shows: the string value, else nothing.
QString fieldShownText(const std::optional<ActionJSON>& value)
{
    const QString* text = value ? value->stringValue() : nullptr;
    return text ? *text : QString();
}

// Whole minutes of a number value, kept inside 64 bits however large the number.
std::int64_t fieldMinutes(const std::optional<ActionJSON>& value)
{
    const double* number = value ? value->numberValue() : nullptr;
    // NaN has to go first: clamp would let it through, and casting it to an integer is undefined.
    if (!number || std::isnan(*number))
        return fieldDefaultMinutes;
    // Just under the 64-bit limit of about 9.223e18, so the cast can't overflow and a step can
    // still be added to the result. Fractions are cut towards zero: 45.9 gives 45.
    constexpr double highest = 9.2e18;
    return std::int64_t(std::clamp(std::trunc(*number), -highest, highest));
}

bool fieldTrimmedEmpty(const QString& text)
{
    // Only spaces and tabs count as blank. Empty text is blank too, since all_of is true for an
    // empty range.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

QString fieldContactText(const ActionContact& contact)
{
    if (contact.name && !contact.name->isEmpty())
        return *contact.name + QStringLiteral(" \u00b7 ") + contact.email;
    return contact.email;
}

QLabel* fieldCaption(const QString& objectName, const QString& text, qreal size, PaletteWidgets::Role colour,
                     QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, Fonts::system(size), colour, parent);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The time zone is read once here, and dates are both parsed and written with it, so a change of
// the system's zone doesn't reach a row that already exists. build() ends with a refresh, so the
// row shows the model's value before the first changed signal.
ActionFieldRow::ActionFieldRow(ActionFieldsModel& model, ActionInputField field, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , field_(std::move(field))
    , zone_(QTimeZone::systemTimeZone())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    connect(&model, &ActionFieldsModel::changed, this, &ActionFieldRow::refresh);
}

QString ActionFieldRow::labelText(const ActionInputField& field)
{
    return field.required ? field.label + QStringLiteral(" *") : field.label;
}

void ActionFieldRow::setField(ActionInputField field)
{
    if (field == field_)
        return;
    // Every save brings the field back with its new value and source: only another kind of control
    // needs another editor. Rebuilding for less would take the keyboard and the caret from the
    // user in the middle of typing.
    const bool sameEditor = field.control == field_.control;
    // Both comparisons must come before the assignment below, which replaces the old field and
    // moves from the new one.
    const bool sameChoices = field.choices == field_.choices;
    field_ = std::move(field);
    if (!sameEditor) {
        build();
        return;
    }
    // Refilling drops the picker's selection, so it has to happen before refresh(), which selects
    // the entry for the current value again.
    if (picker_ && !sameChoices)
        fillChoices();
    showField();
    refresh();
}

void ActionFieldRow::build()
{
    // Asked before the old row is discarded, because afterwards there is no telling whether the
    // keyboard was in it.
    const bool focused = row_ && row_->isAncestorOf(QApplication::focusWidget());
    // The field's own control may be what changed it.
    discardWidget(row_);
    // These pointed into the discarded row. The rest of the class tests them for null to learn
    // which editor exists, so one left set would be used after its widget is gone.
    lineEdit_ = nullptr;
    textEdit_ = nullptr;
    picker_ = nullptr;
    dateTimeEdit_ = nullptr;
    setDateButton_ = nullptr;
    durationTitle_ = nullptr;
    shorter_ = longer_ = nullptr;
    contactRows_ = nullptr;
    contactInput_ = nullptr;
    contactErrorLabel_ = nullptr;
    // refreshContacts() does nothing when the list equals the one shown. Without this reset, a
    // rebuilt contact list would stay empty although the model has contacts.
    shownContacts_.clear();

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    QWidget* editor = buildEditor();
    stack->addWidget(editor);
    // Each caption is there from the start and shown while it has something to say.
    const auto caption = [&](const char* kind, qreal size, PaletteWidgets::Role colour) {
        // For the key "due" the names are field-hint-due, field-source-due and field-error-due.
        const QString name = QStringLiteral("field-%1-%2").arg(QLatin1String(kind), field_.key);
        QLabel* label = fieldCaption(name, QString(), size, colour, content);
        stack->addWidget(label);
        return label;
    };
    hintLabel_ = caption("hint", 12, &Palette::secondaryLabel);
    sourceLabel_ = caption("source", 11, &Palette::tertiaryLabel);
    errorLabel_ = caption("error", 12, &Palette::red);

    row_ = new FieldRow(labelText(field_), content, this);
    layout()->addWidget(row_);
    showField();
    refresh();
    // Comes after refresh(), which decides what can take the keyboard: it shows either the date
    // editor or its button, and disables a stepper button at its limit.
    if (focused) {
        // Shown now, not later by the layout, so that its editor can take the keyboard.
        row_->show();
        focusFirstControl(editor);
    }
}

void ActionFieldRow::showField()
{
    setObjectName(QStringLiteral("field-") + field_.key);
    setAccessibleName(field_.label);
    row_->labelView()->setText(labelText(field_));
    // At most one of these is set after a build. A duration has none of them; its two buttons get
    // their names further down.
    const std::initializer_list<QWidget*> editors = {lineEdit_, textEdit_, picker_, dateTimeEdit_, contactInput_};
    for (QWidget* editor : editors) {
        if (editor)
            editor->setAccessibleName(field_.label);
    }
    if (lineEdit_)
        lineEdit_->setPlaceholderText(field_.label);
    if (textEdit_)
        textEdit_->setPlaceholderText(field_.label);
    if (picker_)
        picker_->setToolTip(field_.label);
    if (shorter_) {
        // The buttons show only a minus or plus sign, so the spoken name says what they do and to
        // which field. Both are made together, so testing one is enough.
        shorter_->setAccessibleName(tr("Shorten ") + field_.label);
        longer_->setAccessibleName(tr("Lengthen ") + field_.label);
    }
    // A hint is shown only while the field is blocking; otherwise it stays hidden even if there is
    // one.
    const bool hinted = field_.blocking && field_.hint;
    hintLabel_->setText(hinted ? *field_.hint : QString());
    hintLabel_->setVisible(hinted);
    const std::optional<QString> source = field_.sourceLabel();
    sourceLabel_->setText(source.value_or(QString()));
    sourceLabel_->setVisible(source.has_value());
}

void ActionFieldRow::focusFirstControl(QWidget* editor)
{
    QList<QWidget*> controls = editor->findChildren<QWidget*>();
    // A plain text box or picker is itself the control, so it is tried before its children. For
    // composite editors the outer widget takes no Tab focus and the search moves on inside: at 5
    // minutes the shorten button is disabled, so the lengthen button gets the keyboard.
    controls.prepend(editor);
    for (QWidget* control : controls) {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() && control->isVisibleTo(this)) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QWidget* ActionFieldRow::buildEditor()
{
    const QString& control = field_.control;
    if (control == QLatin1String("contact_list"))
        return buildContactList();
    if (control == QLatin1String("datetime"))
        return buildDateTimeEditor();
    if (control == QLatin1String("duration"))
        return buildDurationStepper();
    if (control == QLatin1String("choice") || control == QLatin1String("account") || control == QLatin1String("calendar"))
        return buildPicker();
    // Every control name not matched above, "timezone" among them, gets a text box; only
    // "multiline" makes it a tall one.
    return buildTextEditor(control == QLatin1String("multiline"));
}

QWidget* ActionFieldRow::buildTextEditor(bool multiline)
{
    // Zone names are not words: the input method must not correct them.
    const Qt::InputMethodHints hints =
        field_.control == QLatin1String("timezone") ? Qt::ImhNoPredictiveText : Qt::ImhNone;
    if (multiline) {
        textEdit_ = new QPlainTextEdit;
        textEdit_->setObjectName(QStringLiteral("field-text-") + field_.key);
        textEdit_->setInputMethodHints(hints);
        // Tab moves to the next control instead of typing a tab character.
        textEdit_->setTabChangesFocus(true);
        textEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // textChanged also fires when refresh() sets the text, hence the refreshing_ test. The
        // height is fitted in both cases.
        connect(textEdit_, &QPlainTextEdit::textChanged, this, [this] {
            fitMultilineHeight();
            if (!refreshing_)
                writeText(textEdit_->toPlainText());
        });
        return textEdit_;
    }
    lineEdit_ = new QLineEdit;
    lineEdit_->setObjectName(QStringLiteral("field-text-") + field_.key);
    lineEdit_->setInputMethodHints(hints);
    // textEdited fires only for the user's own edits, so setText() in refresh() can't loop back
    // and no flag is needed.
    connect(lineEdit_, &QLineEdit::textEdited, this, &ActionFieldRow::writeText);
    return lineEdit_;
}

QWidget* ActionFieldRow::buildPicker()
{
    picker_ = new QComboBox;
    picker_->setObjectName(QStringLiteral("field-picker-") + field_.key);
    fillChoices();
    // activated comes only from a choice by the user, not from setCurrentIndex(). Choosing the
    // first entry passes empty text on, which writeText() turns into no value.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        writeText(picker_->itemData(index).toString());
    });
    return picker_;
}

void ActionFieldRow::fillChoices()
{
    const QSignalBlocker quiet(picker_);
    picker_->clear();
    // Its empty data is what fieldShownText() gives for a field without a value, so refresh()
    // lands on this entry then.
    picker_->addItem(fieldChooseEntry, QString());
    for (const ActionChoice& choice : field_.choices.value_or(std::vector<ActionChoice>{})) {
        const bool suggested = choice.recommended.value_or(false);
        // The suffix is for display only; the data keeps the bare value that is written to the
        // model.
        picker_->addItem(suggested ? choice.label + QStringLiteral(" (suggested)") : choice.label, choice.value);
    }
}

QWidget* ActionFieldRow::buildDateTimeEditor()
{
    auto* editor = new QWidget;
    auto* line = new QHBoxLayout(editor);
    line->setContentsMargins(0, 0, 0, 0);
    dateTimeEdit_ = new QDateTimeEdit;
    dateTimeEdit_->setObjectName(QStringLiteral("field-datetime-") + field_.key);
    dateTimeEdit_->setCalendarPopup(true);
    // The locale's own date and hour-and-minute form: twelve hours where the locale uses them.
    dateTimeEdit_->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    connect(dateTimeEdit_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& picked) {
        // dateTimeChanged also fires for dates set by code, so a date that refresh() puts in must
        // not count as an edit.
        if (refreshing_ || !picked.isValid())
            return;
        const Timestamp instant{std::chrono::milliseconds(picked.toMSecsSinceEpoch())};
        write(ActionJSON::string(formatLocalDateTime(instant, zone_)));
    });
    setDateButton_ = new QPushButton(tr("Choose a date and time"));
    setDateButton_->setObjectName(QStringLiteral("field-set-") + field_.key);
    connect(setDateButton_, &QPushButton::clicked, this, [this] {
        // Starts an hour from now and writes that to the model only. The date editor takes the
        // button's place once refresh() reads a valid date back.
        const auto inAnHour = std::chrono::system_clock::now() + std::chrono::seconds(3600);
        write(ActionJSON::string(formatLocalDateTime(std::chrono::time_point_cast<std::chrono::microseconds>(inAnHour), zone_)));
    });
    line->addWidget(dateTimeEdit_);
    line->addWidget(setDateButton_);
    line->addStretch(1);
    return editor;
}

QWidget* ActionFieldRow::buildDurationStepper()
{
    auto* stepper = new QWidget;
    auto* line = new QHBoxLayout(stepper);
    line->setContentsMargins(0, 0, 0, 0);
    durationTitle_ = PaletteWidgets::text(QStringLiteral("field-duration-") + field_.key, Fonts::system(13),
                                          &Palette::label, stepper);
    const auto stepButton = [stepper](const QString& name, const QString& text) {
        auto* button = new QToolButton(stepper);
        button->setObjectName(name);
        button->setText(text);
        return button;
    };
    shorter_ = stepButton(QStringLiteral("field-duration-shorter"), QStringLiteral("\u2212"));
    longer_ = stepButton(QStringLiteral("field-duration-longer"), QStringLiteral("+"));
    // A length outside the range steps back into it.
    const auto step = [this](std::int64_t by) {
        // Steps start from the shown length and aren't rounded to multiples of five: 7 goes to 12
        // or, since 2 is too short, to 5. From 1438 a step up gives 1440, and from 3000 a step
        // down gives 1440 too.
        const std::int64_t next = std::clamp<std::int64_t>(shownMinutes_ + by, shortestDuration, longestDuration);
        write(ActionJSON::number(double(next)));
    };
    connect(shorter_, &QToolButton::clicked, this, [step] { step(-durationStep); });
    connect(longer_, &QToolButton::clicked, this, [step] { step(durationStep); });
    line->addWidget(durationTitle_);
    line->addWidget(shorter_);
    line->addWidget(longer_);
    line->addStretch(1);
    return stepper;
}

QWidget* ActionFieldRow::buildContactList()
{
    auto* editor = new QWidget;
    auto* stack = new QVBoxLayout(editor);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // The contacts have a layout of their own, so refreshContacts() can empty it without touching
    // the input box below.
    contactRows_ = new QVBoxLayout;
    contactRows_->setSpacing(8);
    stack->addLayout(contactRows_);

    auto* addLine = new QHBoxLayout;
    contactInput_ = new QLineEdit(editor);
    contactInput_->setObjectName(QStringLiteral("field-contact-input-") + field_.key);
    contactInput_->setPlaceholderText(tr("Jane Doe <jane@example.com> or jane@example.com"));
    contactInput_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhEmailCharactersOnly);
    // Puts back what was typed before a rebuild; from then on each change is copied out again, so
    // the text outlives this box.
    contactInput_->setText(pendingContact_);
    connect(contactInput_, &QLineEdit::textChanged, this, [this](const QString& text) { pendingContact_ = text; });
    connect(contactInput_, &QLineEdit::returnPressed, this, &ActionFieldRow::commitPendingContact);
    auto* add = new QPushButton(tr("Add"), editor);
    add->setObjectName(QStringLiteral("field-contact-add-") + field_.key);
    connect(add, &QPushButton::clicked, this, &ActionFieldRow::commitPendingContact);
    addLine->addWidget(contactInput_, 1);
    addLine->addWidget(add);
    stack->addLayout(addLine);

    contactErrorLabel_ = fieldCaption(QStringLiteral("field-contact-error-") + field_.key, QString(), 12,
                                      &Palette::red, editor);
    stack->addWidget(contactErrorLabel_);
    // Shows a message kept from before a rebuild, or hides the label when there is none.
    showContactError(contactError_);
    return editor;
}

void ActionFieldRow::refresh()
{
    // model_ is a QPointer and turns null when the model is destroyed; the row then keeps what it
    // last showed.
    if (!model_)
        return;
    const std::optional<ActionJSON> value = model_->value(field_);
    // Must be cleared again below on every path: while it is set, edits in the multiline and date
    // editors are not written. So nothing in between may return early.
    refreshing_ = true;
    if (lineEdit_)
        refreshLineText(fieldShownText(value));
    if (textEdit_)
        refreshPlainText(fieldShownText(value));
    if (picker_) {
        // A value that matches no choice gives -1, which leaves the picker without a selection
        // instead of showing a wrong one.
        const int index = picker_->findData(fieldShownText(value));
        picker_->setCurrentIndex(index);
    }
    if (dateTimeEdit_)
        refreshDateTime(value);
    if (durationTitle_)
        refreshDuration(value);
    if (contactRows_)
        refreshContacts(value);
    refreshing_ = false;
    // Unchanged text sends no textChanged, so a new, empty editor gets its first height here.
    if (textEdit_)
        fitMultilineHeight();

    // Held in a variable because the iterator below points into it.
    const QHash<QString, QString> errors = model_->fieldErrors();
    const auto error = errors.constFind(field_.key);
    errorLabel_->setText(error == errors.constEnd() ? QString() : *error);
    errorLabel_->setVisible(error != errors.constEnd());
}

// While the user is in the field, the caret stays where they left it, also where the text
// really changed.
void ActionFieldRow::refreshLineText(const QString& text)
{
    // Setting equal text would still drop the selection and the undo history, and this runs on
    // each change of the model.
    if (lineEdit_->text() == text)
        return;
    const int caret = lineEdit_->cursorPosition();
    lineEdit_->setText(text);
    // setText() leaves the caret at the end. It goes back to its old place or to the end of a
    // shorter text: caret 10 in a new text of 6 characters becomes 6.
    if (lineEdit_->hasFocus())
        lineEdit_->setCursorPosition(std::min(caret, int(text.size())));
}

void ActionFieldRow::refreshPlainText(const QString& text)
{
    if (textEdit_->toPlainText() == text)
        return;
    const int caret = textEdit_->textCursor().position();
    // Sends the caret back to the start, so its position is read beforehand.
    textEdit_->setPlainText(text);
    if (!textEdit_->hasFocus())
        return;
    QTextCursor cursor = textEdit_->textCursor();
    cursor.setPosition(std::min(caret, int(text.size())));
    textEdit_->setTextCursor(cursor);
}

void ActionFieldRow::refreshDateTime(const std::optional<ActionJSON>& value)
{
    const QString* text = value ? value->stringValue() : nullptr;
    // Text that can't be parsed as a date is treated like no value: the button is shown and not
    // the editor.
    const std::optional<Timestamp> instant = text ? parseLocalDateTime(*text, zone_) : std::nullopt;
    if (instant) {
        // Set only when it differs: setting it again would move the section being typed into.
        const QDateTime shown = timestamp::toQDateTime(*instant).toTimeZone(zone_);
        if (dateTimeEdit_->dateTime() != shown) {
            const QSignalBlocker quiet(dateTimeEdit_);
            dateTimeEdit_->setDateTime(shown);
        }
    }
    // The button that set the first date hands the keyboard to the editor that replaces it.
    const bool handOver = instant && setDateButton_->hasFocus();
    // The order matters: a hidden editor can't take the keyboard, and hiding the button while it
    // has the keyboard would pass that on to some other widget.
    dateTimeEdit_->setVisible(instant.has_value());
    if (handOver)
        dateTimeEdit_->setFocus(Qt::OtherFocusReason);
    setDateButton_->setVisible(!instant);
}

void ActionFieldRow::refreshDuration(const std::optional<ActionJSON>& value)
{
    // Kept because the step buttons count from it. With no value the row shows 30, and the first
    // press writes 25 or 35.
    shownMinutes_ = fieldMinutes(value);
    durationTitle_->setText(durationText(shownMinutes_));
    const bool canShorten = shownMinutes_ > shortestDuration;
    const bool canLengthen = shownMinutes_ < longestDuration;
    // A button at its end hands the keyboard to the other one, not to whatever follows in the form.
    if (shorter_->hasFocus() && !canShorten)
        longer_->setFocus(Qt::OtherFocusReason);
    if (longer_->hasFocus() && !canLengthen)
        shorter_->setFocus(Qt::OtherFocusReason);
    // Disabled only after the handover above, since disabling a focused button would move the
    // keyboard elsewhere first.
    shorter_->setEnabled(canShorten);
    longer_->setEnabled(canLengthen);
}

void ActionFieldRow::refreshContacts(const std::optional<ActionJSON>& value)
{
    std::vector<ActionContact> contacts = ActionContact::contacts(value);
    // Keeps the existing rows, and the keyboard on a remove button, when the model changed for
    // some other reason.
    if (contacts == shownContacts_)
        return;
    shownContacts_ = std::move(contacts);
    // A remove button may be the sender of this refresh: let it finish before it goes.
    while (QLayoutItem* item = contactRows_->takeAt(0)) {
        if (QWidget* line = item->widget()) {
            // Hiding the focused remove button would pass the keyboard on down the form.
            if (line->isAncestorOf(QApplication::focusWidget()))
                contactInput_->setFocus(Qt::OtherFocusReason);
            // deleteLater() leaves the row alive until the event loop runs again. Until then it is
            // hidden, and without its name a search for contact rows no longer finds it.
            line->hide();
            line->setObjectName(QString());
            line->deleteLater();
        }
        // takeAt() gives up ownership of the item, and deleting the item doesn't delete its
        // widget.
        delete item;
    }
    auto* parent = contactInput_->parentWidget();
    for (const ActionContact& contact : shownContacts_) {
        auto* line = new QWidget(parent);
        line->setObjectName(QStringLiteral("action-contact"));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* text = PaletteWidgets::text(QStringLiteral("action-contact-text"), Fonts::system(13),
                                            &Palette::label, line);
        text->setText(fieldContactText(contact));
        layout->addWidget(text);
        layout->addStretch(1);
        auto* remove = new QToolButton(line);
        remove->setObjectName(QStringLiteral("action-contact-remove"));
        remove->setAutoRaise(true);
        // Runs once now and again on each change of appearance, because the icon is made with the
        // colour of that moment. The button is the connection's context, so the connection ends
        // with it and the captured pointer isn't used afterwards.
        const auto paint = [remove] {
            remove->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), 13, Palette::tertiaryLabel()));
        };
        paint();
        // Drawn in the appearance's colour.
        connect(&Appearance::shared(), &Appearance::changed, remove, paint);
        remove->setAccessibleName(tr("Remove ") + contact.email);
        remove->setToolTip(remove->accessibleName());
        // The contact is captured by value: the refresh that follows a removal replaces
        // shownContacts_, and a reference into it would dangle.
        connect(remove, &QToolButton::clicked, this, [this, contact] { removeContact(contact); });
        layout->addWidget(remove);
        contactRows_->addWidget(line);
    }
}

void ActionFieldRow::fitMultilineHeight()
{
    // For a QPlainTextEdit the document's height is counted in lines, not pixels, and wrapped
    // lines count too.
    const int lines = int(textEdit_->document()->documentLayout()->documentSize().height());
    // One line still gets the height of three; ten lines get six and a scroll bar.
    const int shown = std::clamp(lines, fieldShortestLines, fieldLongestLines);
    const QMargins margins = textEdit_->contentsMargins();
    const int frame = margins.top() + margins.bottom() + 2 * int(textEdit_->document()->documentMargin());
    textEdit_->setFixedHeight(shown * textEdit_->fontMetrics().lineSpacing() + frame);
}

void ActionFieldRow::writeText(const QString& text)
{
    // Empty text is written as no value, not as an empty string. Text of spaces only is written as
    // typed.
    write(text.isEmpty() ? std::nullopt : std::optional(ActionJSON::string(text)));
}

void ActionFieldRow::write(std::optional<ActionJSON> value)
{
    if (model_)
        model_->update(field_.key, std::move(value));
}

void ActionFieldRow::setPendingContact(const QString& text)
{
    pendingContact_ = text;
    // Setting the same text again would move the caret. Without a contact box the text is just
    // kept, and buildContactList() fills it in later.
    if (contactInput_ && contactInput_->text() != text)
        contactInput_->setText(text);
}

void ActionFieldRow::commitPendingContact()
{
    // Blank input is ignored without a message, and an error already shown stays.
    if (fieldTrimmedEmpty(pendingContact_) || !model_)
        return;
    const std::optional<ActionContact> added = ActionContact::parse(pendingContact_);
    if (!added) {
        // The typed text isn't cleared, so the user can correct it.
        showContactError(fieldContactRefused);
        return;
    }
    std::vector<ActionContact> contacts = ActionContact::contacts(model_->value(field_));
    const QString address = added->email.toLower();
    const bool known = std::any_of(contacts.begin(), contacts.end(),
                                   [&address](const ActionContact& c) { return c.email.toLower() == address; });
    if (!known)
        contacts.push_back(*added);
    write(ActionContact::json(contacts));
    setPendingContact(QString());
    showContactError(std::nullopt);
}

void ActionFieldRow::removeContact(const ActionContact& contact)
{
    std::vector<ActionContact> rest = shownContacts_;
    // Unlike the check when adding, this one heeds case. The name plays no part, so entries that
    // share the address go together.
    std::erase_if(rest, [&contact](const ActionContact& c) { return c.email == contact.email; });
    write(ActionContact::json(rest));
}

void ActionFieldRow::showContactError(std::optional<QString> message)
{
    // Stored before the label is looked at, so a row without a contact list keeps the message for
    // the next build.
    contactError_ = std::move(message);
    if (!contactErrorLabel_)
        return;
    contactErrorLabel_->setText(contactError_.value_or(QString()));
    contactErrorLabel_->setVisible(contactError_.has_value());
}

} // namespace keldra
