#include "threads/views/ThreadAddUpdateButton.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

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

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    spinner_ = new ProgressSpinner(Palette::mutedInk(), this, 12);
    spinner_->hide();
    line->addWidget(spinner_);
    button_ = new QPushButton(Symbols::icon(QStringLiteral("plus"), 12, Palette::mutedInk()), tr("Add update"), this);
    button_->setObjectName(QStringLiteral("thread-update-button"));
    button_->setFlat(true);
    button_->setFont(Fonts::system(13, QFont::Medium));
    QPalette quiet = button_->palette();
    quiet.setColor(QPalette::ButtonText, Palette::mutedInk());
    button_->setPalette(quiet);
    button_->setAccessibleName(tr("Add update"));
    button_->setAccessibleDescription(tr("Write what happened on this Thread"));
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (!isWorking_ && action_)
            action_();
    });
    line->addWidget(button_);
    line->addStretch(1);
    stack->addLayout(line);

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
    button_->setIcon(isWorking ? QIcon() : Symbols::icon(QStringLiteral("plus"), 12, Palette::mutedInk()));
    spinner_->setVisible(isWorking);
}

std::optional<QString> ThreadAddUpdateButton::error() const
{
    return error_->isHidden() ? std::nullopt : std::optional(error_->text());
}

void ThreadAddUpdateButton::setError(const std::optional<QString>& error)
{
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

} // namespace keldra
