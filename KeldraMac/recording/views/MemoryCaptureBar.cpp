/*
 * Stacks the type menu, the inputs, a save error, the offer to regenerate and that offer's own
 * error, and decides which of the last three are shown. Edits leave through the update callback: a
 * type picked in the menu is first turned into an edit, while the form is given the callback
 * itself. New values come back through setValues, which the constructor also calls as its last
 * step.
 */
#include "recording/views/MemoryCaptureBar.h"

#include "recording/views/CaptureInputsForm.h"
#include "recording/views/CaptureTypeMenu.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

QLabel* captureBarMessage(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Left to itself, QLabel guesses the format and could take angle brackets in a message for
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Fonts::system(12));
    return label;
}

} // namespace

// values_ is declared before the menu and the form, so it is already filled when they read the
// selection. The parameter has been moved from by then and must not be read.
MemoryCaptureBar::MemoryCaptureBar(Values values, CaptureSelectionUpdate update, std::function<void()> regenerate,
                                   QWidget* beside, QWidget* parent)
    : QWidget(parent)
    , values_(std::move(values))
    , menu_(new CaptureTypeMenu(
          values_.selection, [update](MemoryType type) { update(capture_controls::typeEdit(type)); },
          QStringLiteral("memory-capture-type"), this))
    , form_(new CaptureInputsForm(values_.selection, {}, std::nullopt, update, this))
    , saveError_(captureBarMessage(QStringLiteral("memory-capture-save-error"), this))
    , regenerate_(new QPushButton(this))
    , regenerateError_(captureBarMessage(QStringLiteral("summary-regenerate-error"), this))
{
    setObjectName(QStringLiteral("memory-capture-bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(menu_);
    if (beside)
        top->addWidget(beside);
    top->addStretch(1);
    // The inner row has no parent until it joins the column; this step makes the menu's neighbour
    // a child of the bar, which then deletes it.
    column->addLayout(top);
    column->addWidget(form_);
    column->addWidget(saveError_);
    regenerate_->setObjectName(QStringLiteral("summary-out-of-date"));
    regenerate_->setFont(Fonts::system(12));
    regenerate_->setCursor(Qt::PointingHandCursor);
    regenerate_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(regenerate_, &QPushButton::clicked, this, [regenerate = std::move(regenerate)] {
        if (regenerate)
            regenerate();
    });
    column->addWidget(regenerate_);
    column->addWidget(regenerateError_);
    connect(&Appearance::shared(), &Appearance::changed, this, &MemoryCaptureBar::applyColors);
    // The argument is a copy, so setValues can move it into values_ without moving a member onto
    // itself.
    setValues(values_);
}

void MemoryCaptureBar::setValues(Values values)
{
    values_ = std::move(values);
    menu_->setSelection(values_.selection);
    form_->setSelection(values_.selection);
    saveError_->setText(values_.saveError.value_or(QString()));
    // Whether the label shows depends on the optional being set, not on its text.
    saveError_->setHidden(!values_.saveError);
    // No text means there is nothing to offer. The button is then hidden, and so is a regeneration
    // error, even if one is set.
    const std::optional<QString> stale = capture_controls::stalenessText(values_.staleness, values_.selection);
    regenerate_->setText(stale.value_or(QString()));
    regenerate_->setHidden(!stale);
    // A regeneration's failure is told only beside the offer to regenerate.
    regenerateError_->setText(values_.regenerateError.value_or(QString()));
    regenerateError_->setHidden(!stale || !values_.regenerateError);
    applyColors();
}

void MemoryCaptureBar::applyColors()
{
    for (QLabel* error : {saveError_, regenerateError_}) {
        QPalette palette = error->palette();
        palette.setColor(QPalette::WindowText, Palette::red());
        error->setPalette(palette);
    }
    const QColor accent = Palette::accent();
    // The icon is drawn in a given colour, so a new accent needs a new icon.
    regenerate_->setIcon(Symbols::icon(QStringLiteral("arrow.triangle.2.circlepath"), 12, accent));
    // The tint is written with its alpha, which the plain form of name would drop, leaving the
    // background opaque.
    regenerate_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                              " border-radius: 8px; padding: 8px 12px; text-align: left; }")
                                   .arg(accent.name(), Palette::orangeTint().name(QColor::HexArgb)));
}

} // namespace keldra
