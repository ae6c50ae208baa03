/*
 * Shows a flat button with a plus or a spinner, and an error text below it. A click only calls the
 * given action; the owner then reports progress through setWorking() and failure through
 * setError(). Neither of these touches the other, so an old error stays until setError() is called
 * with no value.
 */
#include "threads/views/ThreadAddUpdateButton.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

ThreadAddUpdateButton::ThreadAddUpdateButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("thread-update-button"));
    button_->setFlat(true);
    button_->setAccessibleName(tr("Add update"));
    button_->setAccessibleDescription(tr("Write what happened on this Thread"));
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when called, so a button made without an action must stop
        // here.
        if (!isWorking_ && action_)
            action_();
    });
    // The label is laid out inside the button, so that the spinner takes the plus's place in it.
    auto* label = new QHBoxLayout(button_);
    label->setContentsMargins(0, 4, 0, 4);
    label->setSpacing(6);
    plus_ = PaletteWidgets::symbol(QStringLiteral("plus"), 12, Palette::mutedInk, button_);
    plus_->setObjectName(QStringLiteral("thread-update-plus"));
    label->addWidget(plus_);
    spinner_ = new ProgressSpinner(Palette::mutedInk(), button_, 12);
    spinner_->setObjectName(QStringLiteral("thread-update-spinner"));
    spinner_->hide();
    label->addWidget(spinner_);
    QLabel* title = PaletteWidgets::text(QStringLiteral("thread-update-title"), Fonts::system(13, QFont::Medium),
                                         Palette::mutedInk, button_);
    title->setText(tr("Add update"));
    label->addWidget(title);
    // A push button's own hint doesn't count a layout inside it, so the size is taken from that
    // layout. It is measured once, with the spinner hidden; the plus and the spinner are both made
    // at 12, so either fits.
    button_->setFixedSize(label->sizeHint());
    stack->addWidget(button_, 0, Qt::AlignLeft);

    error_ = Labels::plainText(QStringLiteral("thread-update-error"), Fonts::system(12), this);
    error_->setWordWrap(true);
    PaletteWidgets::followTextColour(*error_, Palette::mutedInk);
    error_->hide();
    stack->addWidget(error_);
}

void ThreadAddUpdateButton::setWorking(bool isWorking)
{
    isWorking_ = isWorking;
    button_->setEnabled(!isWorking);
    plus_->setVisible(!isWorking);
    spinner_->setVisible(isWorking);
}

std::optional<QString> ThreadAddUpdateButton::error() const
{
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the window isn't shown yet, and an error already set would be lost.
    return error_->isHidden() ? std::nullopt : std::optional(error_->text());
}

void ThreadAddUpdateButton::setError(const std::optional<QString>& error)
{
    error_->setText(error.value_or(QString()));
    // An empty string still counts as an error here; only nullopt hides the label.
    error_->setVisible(error.has_value());
}

} // namespace keldra
