/*
 * Asks for missing inputs through an embedded CaptureInputsForm and holds back one of its two
 * buttons until nothing required is missing. An edit goes from the form straight to update_; the
 * sheet changes only when setValues brings back the resulting selection and missing list.
 * setValues then renews the title, the form and the button, and the constructor ends with the same
 * call, so the first display and later refreshes share one path. The form survives a refresh as
 * long as the set of missing keys in formKeys_ stays the same.
 */
#include "recording/views/CaptureMissingInputsSheet.h"

#include "recording/views/CaptureInputsForm.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// A set, so that comparing two results ignores order and repeats: missing inputs b, a and a, b
// give equal keys and leave the form alone.
std::set<QString> missingInputKeys(const std::vector<ContextPackInput>& missing)
{
    std::set<QString> keys;
    for (const ContextPackInput& input : missing)
        keys.insert(input.key);
    return keys;
}

} // namespace

CaptureMissingInputsSheet::CaptureMissingInputsSheet(CaptureSelection selection, std::vector<ContextPackInput> missing,
                                                     std::vector<CapturePerson> suggestedPeople,
                                                     CaptureSelectionUpdate update, std::function<void()> onContinue,
                                                     QWidget* parent)
    : RoundedFill(0, &Palette::pageBackground, parent)
    , selection_(std::move(selection))
    , missing_(std::move(missing))
    , suggestedPeople_(std::move(suggestedPeople))
    , update_(std::move(update))
    , title_(new QLabel(this))
    , message_(new QLabel(tr("Your notes name the people in them. You can change this later."), this))
    , skip_(new QPushButton(tr("Skip"), this))
    , continue_(new QPushButton(tr("Write notes"), this))
{
    setObjectName(QStringLiteral("capture-missing-inputs"));
    setMinimumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    title_->setObjectName(QStringLiteral("capture-missing-title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Fonts::system(17, QFont::DemiBold));
    title_->setWordWrap(true);
    setStroke(&Palette::border);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setFont(Fonts::system(12));
    column->addWidget(title_);
    column->addWidget(message_);
    // The members are read here, since the parameters they came from have been moved from. The
    // keys are stored before setValues runs below, so it finds them equal and updates this form
    // instead of building a second one.
    formKeys_ = missingInputKeys(missing_);
    form_ = new CaptureInputsForm(selection_, suggestedPeople_, formKeys_, update_, this);
    column->addWidget(form_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    skip_->setObjectName(QStringLiteral("capture-missing-skip"));
    continue_->setObjectName(QStringLiteral("capture-missing-continue"));
    // Both are pressed, never a Return: inside its dialog either would otherwise become the default.
    skip_->setAutoDefault(false);
    continue_->setAutoDefault(false);
    buttons->addWidget(skip_);
    buttons->addStretch(1);
    buttons->addWidget(continue_);
    column->addLayout(buttons);
    for (QPushButton* button : {skip_, continue_}) {
        connect(button, &QPushButton::clicked, this, [onContinue] {
            if (onContinue)
                onContinue();
        });
    }
    connect(&Appearance::shared(), &Appearance::changed, this, &CaptureMissingInputsSheet::applyColors);
    setValues(selection_, missing_);
}

void CaptureMissingInputsSheet::setValues(CaptureSelection selection, std::vector<ContextPackInput> missing)
{
    selection_ = std::move(selection);
    missing_ = std::move(missing);
    title_->setText(capture_controls::missingInputsTitle(missing_, selection_));
    // The form shows the missing inputs in the pack's order, whatever order they are handed in; it
    // is built anew only when the missing inputs change, so that a field being typed in keeps focus.
    const std::set<QString> keys = missingInputKeys(missing_);
    if (keys == formKeys_) {
        form_->setSelection(selection_);
    } else {
        // Deleting at once also takes the form out of the layout, which leaves the title at 0, the
        // message at 1 and the buttons at 2; inserting at 2 puts the new form between message and
        // buttons.
        delete form_;
        form_ = new CaptureInputsForm(selection_, suggestedPeople_, keys, update_, this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(2, form_);
        formKeys_ = keys;
    }
    // Asked of the selection, not of missing_, so the button follows the values themselves.
    continue_->setEnabled(selection_.missingRequiredInputs().empty());
    applyColors();
}

// Works on copies of the labels' palettes so that their other roles stay. The style sheet holds
// its colours as fixed text, so it must be built again when the appearance changes.
void CaptureMissingInputsSheet::applyColors()
{
    QPalette title = title_->palette();
    title.setColor(QPalette::WindowText, Palette::label());
    title_->setPalette(title);
    QPalette message = message_->palette();
    message.setColor(QPalette::WindowText, Palette::secondaryLabel());
    message_->setPalette(message);
    continue_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border-radius: 6px;"
                                            " padding: 5px 14px; } QPushButton:disabled { background: %2; }")
                                 .arg(Palette::selectionBlue().name(), Palette::faintInk().name()));
}

} // namespace keldra
