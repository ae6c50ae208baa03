#include "actions/views/EmailIntentPanel.h"

#include "actions/ActionSurfaceViewModel.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra {

EmailIntentPanel::EmailIntentPanel(ActionSurfaceViewModel& model, const EmailDraftingStep& draftingStep,
                                   std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , onDismiss_(std::move(onDismiss))
    , scroll_(new QScrollArea(this))
    , cancel_(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("email-intent-panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    // Only the step scrolls; the "Cancel" row stays at the bottom.
    scroll_->setObjectName(QStringLiteral("email-intent-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    if (draftingStep)
        contentLayout->addWidget(draftingStep(model_, content));
    contentLayout->addStretch(1);
    scroll_->setWidget(content);
    // The scroll area fills what it holds; the panel's page colour shows through instead.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    cancel_->setObjectName(QStringLiteral("email-intent-cancel"));
    cancel_->setFlat(true);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &EmailIntentPanel::dismiss);
    row->addWidget(cancel_);
    layout->addLayout(row);

    const auto follow = [this] { cancel_->setEnabled(!model_.isWritingBody()); };
    follow();
    connect(&model_, &ActionSurfaceViewModel::isWritingBodyChanged, this, follow);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

TaskPlanAction EmailIntentPanel::planAction(const ActionSurfaceViewModel& model)
{
    return TaskPlanAction{model.taskId(), TaskActionType::email, model.title(), std::nullopt, std::nullopt};
}

TaskPlanHeader EmailIntentPanel::planHeader()
{
    return TaskPlanHeader{};
}

void EmailIntentPanel::keyPressEvent(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Cancel)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Taken even while writing, so that a presenting dialog does not close on it either.
    event->accept();
    if (cancel_->isEnabled())
        dismiss();
}

void EmailIntentPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground());
}

void EmailIntentPanel::dismiss()
{
    if (onDismiss_)
        onDismiss_();
}

} // namespace keldra
