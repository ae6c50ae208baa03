#include "threads/ThreadEmailIntent.h"

#include "actions/ActionSurfaceViewModel.h"
#include "core/Detached.h"

#include <QCoreApplication>
#include <QTimer>

namespace keldra {

ThreadEmailIntent::ThreadEmailIntent(OpenTab openTab, QObject* parent) : QObject(parent), openTab_(std::move(openTab))
{
}

ThreadEmailIntent::~ThreadEmailIntent() = default;

bool ThreadEmailIntent::shows(const ActionSurfaceViewModel& model) const
{
    return intent_ && intent_->model.get() == &model;
}

void ThreadEmailIntent::present(std::shared_ptr<ActionSurfaceViewModel> model)
{
    EmailIntentPresentation next{std::move(model)};
    if (intent_ && *intent_ == next)
        return;
    dismiss();
    ActionSurfaceViewModel& shown = *next.model;
    connect(&shown, &ActionSurfaceViewModel::openedDraftAssetIdChanged, this, [this, &shown] { draftOpened(shown); });
    intent_ = std::move(next);
    emit intentChanged();
    detach(this, [this, held = intent_->model](Bound bound) { return bound(follow(held)); },
           QStringLiteral("ThreadEmailIntent"));
}

void ThreadEmailIntent::dismiss()
{
    if (!intent_)
        return;
    // The model may be the one telling of the change, and this object may go with the screen the
    // change replaces: the model goes once control is back in the event loop. A timer of the
    // application's holds it, not a posted call: one still pending at the end goes with the
    // application's children, outside the event queue's lock that the model's network manager takes.
    std::shared_ptr<ActionSurfaceViewModel> model = std::move(intent_->model);
    intent_.reset();
    disconnect(model.get(), nullptr, this, nullptr);
    auto* release = new QTimer(QCoreApplication::instance());
    release->setSingleShot(true);
    connect(release, &QTimer::timeout, release, [release, gone = std::move(model)]() mutable {
        gone.reset();
        release->deleteLater();
    });
    release->start(0);
    emit intentChanged();
}

QCoro::Task<void> ThreadEmailIntent::follow(std::shared_ptr<ActionSurfaceViewModel> model)
{
    if (model->status() == ActionSurfaceViewModel::Status::idle)
        co_await Bound(this)(model->load());
    if (!shows(*model) || model->isEmailDraftSurface())
        co_return;
    const QString taskId = model->taskId();
    const QString title = model->title();
    dismiss();
    if (openTab_)
        openTab_(MacSection::tasks, taskId, title);
}

void ThreadEmailIntent::draftOpened(const ActionSurfaceViewModel& model)
{
    const std::optional<QString> assetId = model.openedDraftAssetId();
    if (!assetId || !shows(model))
        return;
    const QString title = model.title().isEmpty() ? QStringLiteral("Draft") : model.title();
    dismiss();
    if (openTab_)
        openTab_(MacSection::write, *assetId, title);
}

} // namespace keldra
