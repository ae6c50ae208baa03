/*
 * Builds one row of editors per visible capture input and keeps the rows in step with a
 * CaptureSelection. Edits flow outwards: an editor's signal becomes a CaptureSelectionEdit that
 * send passes to update_, while the form's own selection_ changes after construction only through
 * setSelection. That call either reworks the rows through syncRows, when the visible inputs
 * differ, or just refreshes the values through showValues. Showing a value must not count as an
 * edit, or the two directions would feed each other.
 */
#include "recording/views/CaptureInputsForm.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/RoundedFill.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace keldra {

namespace {

QString captureFieldPlaceholder(const ContextPackInput& input, bool isName)
{
    if (isName)
        return input.required ? QStringLiteral("Name") : QStringLiteral("Name (optional)");
    return input.required ? input.label : input.label + QStringLiteral(" (optional)");
}

} // namespace

CaptureInputsForm::CaptureInputsForm(CaptureSelection selection, std::vector<CapturePerson> suggestedPeople,
                                     std::optional<std::set<QString>> only, CaptureSelectionUpdate update,
                                     QWidget* parent)
    : QWidget(parent)
    , selection_(std::move(selection))
    , suggestedPeople_(std::move(suggestedPeople))
    , only_(std::move(only))
    , update_(std::move(update))
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("capture-inputs-form"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    connect(&Appearance::shared(), &Appearance::changed, this, &CaptureInputsForm::applyColors);
    // Needs column_ and the stored selection in place. With rows_ still empty, it makes a new row
    // for each visible input.
    syncRows();
}

void CaptureInputsForm::setSelection(CaptureSelection selection)
{
    // Passes a copy of only_, so the filter in force stays as it was.
    setSelection(std::move(selection), only_);
}

void CaptureInputsForm::setSelection(CaptureSelection selection, std::optional<std::set<QString>> only)
{
    selection_ = std::move(selection);
    only_ = std::move(only);
    // The new selection and filter have to be stored before this test: inputs_ still holds what
    // the rows were last built from, and is compared with what they should show now.
    if (capture_controls::visibleInputs(selection_, only_) != inputs_)
        syncRows();
    else
        showValues();
}

std::optional<QString> CaptureInputsForm::focusedInputKey() const
{
    // The focus widget may be null, when nothing in the application has the focus; isAncestorOf
    // then answers false for every row.
    const QWidget* focused = QApplication::focusWidget();
    for (const Row& row : rows_) {
        if (row.frame->isAncestorOf(focused))
            return row.input.key;
    }
    return std::nullopt;
}

// The edit is passed on without touching selection_; with no callback set it is dropped.
void CaptureInputsForm::send(const CaptureSelectionEdit& edit) const
{
    if (update_)
        update_(edit);
}

// A row that stays keeps its editor, so a field being typed in keeps its focus and cursor. An edit
// in a row can make its own row go: rows leave through discardWidget, never deleted while one of
// their editors may still be emitting.
void CaptureInputsForm::syncRows()
{
    inputs_ = capture_controls::visibleInputs(selection_, only_);
    std::vector<Row> rows;
    for (const ContextPackInput& input : inputs_) {
        // Compared as a whole input rather than by key, so an input that keeps its key but no
        // longer compares equal gets a new row.
        const auto kept = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.input == input; });
        if (kept != rows_.end()) {
            rows.push_back(*kept);
            // Marks the row as taken over, so that the loop over the old rows below does not
            // discard a frame the new list now uses.
            kept->frame = nullptr;
            continue;
        }
        Row row{input};
        makeRow(row);
        rows.push_back(row);
    }
    for (const Row& gone : rows_)
        discardWidget(gone.frame);
    rows_ = std::move(rows);
    for (const Row& row : rows_) {
        // Taking each frame out and adding it at the end puts kept and new rows together into the
        // order of inputs_.
        column_->removeWidget(row.frame);
        column_->addWidget(row.frame);
    }
    applyColors();
    showValues();
}

// A text or person row gets a field, a choice row a button group. The pointer left null is how
// showValues and applyColors tell them apart.
QWidget* CaptureInputsForm::makeRow(Row& row)
{
    const ContextPackInput& input = row.input;
    auto* frame = new RoundedFill(8, &Palette::mutedSurface, this);
    frame->setObjectName(QStringLiteral("capture-input-") + input.key);
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    auto* label = new QLabel(input.label, frame);
    label->setObjectName(QStringLiteral("capture-input-label"));
    // Keeps a label that looks like markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::system(12));
    label->setMinimumWidth(64);
    line->addWidget(label);
    switch (input.kind) {
    case ContextPackInputKind::text:
        row.field = makeField(input, captureFieldPlaceholder(input, false), false);
        line->addWidget(row.field, 1);
        break;
    case ContextPackInputKind::person: {
        auto* person = new QHBoxLayout;
        person->setSpacing(4);
        row.field = makeField(input, captureFieldPlaceholder(input, true), true);
        person->addWidget(row.field, 1);
        if (!suggestedPeople_.empty())
            person->addWidget(makeSuggestions(input));
        line->addLayout(person, 1);
        break;
    }
    case ContextPackInputKind::choice:
        line->addWidget(makeChoices(row), 0, Qt::AlignLeft);
        line->addStretch(1);
        break;
    }
    row.frame = frame;
    return frame;
}

QLineEdit* CaptureInputsForm::makeField(const ContextPackInput& input, const QString& placeholder, bool isName)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("capture-input-field"));
    field->setFrame(false);
    field->setFont(Fonts::system(16));
    field->setPlaceholderText(placeholder);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Copied for the lambda, which outlives the input reference passed in here.
    const QString key = input.key;
    // textEdited fires for typing but not for setText, so showValues can fill the field without
    // sending an edit.
    connect(field, &QLineEdit::textEdited, this, [this, key, isName](const QString& text) {
        send(isName ? capture_controls::nameEdit(key, text) : capture_controls::textEdit(key, text));
    });
    return field;
}

QToolButton* CaptureInputsForm::makeSuggestions(const ContextPackInput& input)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("capture-input-suggestions"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    button->setAccessibleName(tr("Choose ") + input.label.toLower() + tr(" from the invitees"));
    button->setIcon(Symbols::icon(QStringLiteral("person.crop.circle.badge.plus"), 14, Palette::secondaryLabel()));
    auto* menu = new QMenu(button);
    for (const CapturePerson& person : suggestedPeople_) {
        // Menu text reads a single & as a shortcut mark, so "A & B" must be passed as "A && B" to
        // appear unchanged.
        QAction* entry = menu->addAction(
            QString(capture_controls::personTitle(person)).replace(QLatin1Char('&'), QLatin1String("&&")));
        const QString key = input.key;
        connect(entry, &QAction::triggered, this, [this, key, person] { send(capture_controls::personEdit(key, person)); });
    }
    button->setMenu(menu);
    return button;
}

QWidget* CaptureInputsForm::makeChoices(Row& row)
{
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("capture-input-choices"));
    segments->setAccessibleName(row.input.label);
    auto* line = new QHBoxLayout(segments);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    row.choices = new QButtonGroup(segments);
    row.choices->setExclusive(true);
    for (const ContextPackInputOption& option : row.input.options) {
        auto* segment = new QToolButton(segments);
        // The option's id doubles as the object name, by which showValues finds the segment to
        // check.
        segment->setObjectName(option.id);
        segment->setText(QString(option.label).replace(QLatin1Char('&'), QLatin1String("&&")));
        segment->setCheckable(true);
        segment->setFont(Fonts::system(12));
        row.choices->addButton(segment);
        line->addWidget(segment);
        const QString key = row.input.key;
        const QString id = option.id;
        // Toggled, not clicked: a screen reader toggles a segment, which clicks nothing.
        connect(segment, &QToolButton::toggled, this, [this, key, id](bool checked) {
            // The exclusive group unchecks the previous segment, which toggles as well. Sending
            // for the newly checked one alone makes one change give one edit.
            if (checked)
                send(capture_controls::textEdit(key, id));
        });
    }
    return segments;
}

void CaptureInputsForm::showValues()
{
    for (Row& row : rows_) {
        if (row.field) {
            // With "Ann" stored, a field holding "Ann " is left alone, so a space typed before the
            // next word survives; a stored "Bob" would replace the text.
            const QString shown = capture_controls::shownText(selection_, row.input.key);
            // While typing, a field keeps the spaces around the stored value's text; a blank field,
            // whose input is removed, shows nothing.
            if (row.field->text().trimmed() != shown || shown.isEmpty())
                row.field->setText(shown);
        }
        if (row.choices) {
            const QString chosen = capture_controls::shownChoice(selection_, row.input);
            for (QAbstractButton* segment : row.choices->buttons()) {
                // setChecked emits toggled, which would send the shown choice back as an edit.
                const QSignalBlocker quiet(segment);
                segment->setChecked(segment->objectName() == chosen);
            }
        }
    }
}

void CaptureInputsForm::applyColors()
{
    for (Row& row : rows_) {
        // Looked up by the name makeRow gives it, so the two strings must stay the same.
        auto* label = row.frame->findChild<QLabel*>(QStringLiteral("capture-input-label"));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Palette::secondaryLabel());
        label->setPalette(palette);
        if (row.field) {
            QPalette colours = row.field->palette();
            colours.setColor(QPalette::Text, Palette::label());
            colours.setColor(QPalette::PlaceholderText, Palette::faintInk());
            row.field->setPalette(colours);
        }
        // The icon takes its colour when it is made, so it has to be made again. Rows without
        // suggestions have no such button.
        if (auto* suggestions = row.frame->findChild<QToolButton*>(QStringLiteral("capture-input-suggestions")))
            suggestions->setIcon(
                Symbols::icon(QStringLiteral("person.crop.circle.badge.plus"), 14, Palette::secondaryLabel()));
        row.frame->update();
    }
}

} // namespace keldra
