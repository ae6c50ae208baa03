/*
 * Mirrors the view model's optional notice and error into two stacked lines. Either change signal
 * runs the same refresh, which reads both values again, so the order in which the signals arrive
 * does not matter.
 */
#include "actions/views/ActionMessages.h"

#include "actions/ActionSurfaceViewModel.h"
#include "actions/views/ActionNoticeLine.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

ActionMessages::ActionMessages(ActionSurfaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , notice_(new ActionNoticeLine(QString(), this))
    , error_(PaletteWidgets::text(QStringLiteral("preview-error"), Fonts::system(12), &Palette::red, this))
{
    notice_->setObjectName(QStringLiteral("preview-notice"));
    error_->setWordWrap(true);
    // Lets the user select the error text with the mouse and copy it.
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(notice_);
    layout->addWidget(error_);
    connect(&viewModel_, &ActionSurfaceViewModel::noticeChanged, this, &ActionMessages::refresh);
    connect(&viewModel_, &ActionSurfaceViewModel::errorMessageChanged, this, &ActionMessages::refresh);
    // Shows what the model holds already, as the signals cover just later changes.
    refresh();
}

void ActionMessages::refresh()
{
    const std::optional<QString>& notice = viewModel_.notice();
    const std::optional<QString>& error = viewModel_.errorMessage();
    notice_->setText(notice.value_or(QString()));
    // Presence decides visibility, not length: a notice that is set but empty still shows its
    // line. A missing value also clears the text, so no old message stays behind in the hidden
    // label.
    notice_->setVisible(notice.has_value());
    error_->setText(error.value_or(QString()));
    error_->setAccessibleName(error.value_or(QString()));
    error_->setVisible(error.has_value());
    // Hidden when empty, so the stack around it adds no gap for it.
    setVisible(notice || error);
}

} // namespace keldra
