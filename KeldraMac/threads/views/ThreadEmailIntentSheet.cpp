/*
 * Hosts the e-mail intent panel in a window-modal dialog and sends every rejection through one
 * guarded path. The panel's cancel callback calls reject, which hands over to the dismiss
 * callback.
 */
#include "threads/views/ThreadEmailIntentSheet.h"

#include "actions/ActionSurfaceViewModel.h"
#include "actions/views/EmailIntentPanel.h"

#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr QSize emailIntentMinimumSize(520, 420);
constexpr QSize emailIntentIdealSize(560, 480);

} // namespace

// The model must not be null: the panel is built from *model_, which works because model_ is
// declared, and so initialised, before panel_.
ThreadEmailIntentSheet::ThreadEmailIntentSheet(std::shared_ptr<ActionSurfaceViewModel> model,
                                               const EmailDraftingStep& draftingStep, std::function<void()> onDismiss,
                                               QWidget* parent)
    : QDialog(parent)
    , model_(std::move(model))
    , onDismiss_(std::move(onDismiss))
    , panel_(new EmailIntentPanel(*model_, draftingStep, [this] { reject(); }, this))
{
    setObjectName(QStringLiteral("email-intent-sheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(model_->title());
    setMinimumSize(emailIntentMinimumSize);
    resize(emailIntentIdealSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panel_);
}

ThreadEmailIntentSheet::~ThreadEmailIntentSheet() = default;

void ThreadEmailIntentSheet::reject()
{
    if (model_->isWritingBody())
        return;
    // QDialog::reject is not called, so the dialog does not hide itself here; closing is up to the
    // callback.
    if (onDismiss_)
        onDismiss_();
}

} // namespace keldra
