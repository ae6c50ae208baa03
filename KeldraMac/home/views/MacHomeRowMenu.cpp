/*
 * Fills a menu with the actions for one home row, with one overload for a live Thread and one for
 * an archived item. Nothing happens while filling except building and connecting actions; the work
 * runs when an action is triggered, through the Threads model, the archive model or the app state.
 * Server-side style work that takes time is started with detach(), so the click handler returns at
 * once, and a failed restore is reported through the Threads model's action error.
 */
#include "home/views/MacHomeRowMenu.h"

#include "app/AppState.h"
#include "core/Detached.h"
#include "logging/AppLink.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadsViewModel.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/MacWorkspaceSubmenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace keldra {

namespace {

constexpr auto restoreFailed = "Couldn't restore the Thread. Check your connection and try again.";

// An archived item can have an empty subject, and its tab still needs a title, so "Thread" stands
// in for it.
QString archivedTitle(const ArchivedThreadItem& item)
{
    return item.subject.isEmpty() ? QStringLiteral("Thread") : item.subject;
}

// The id and title are copied into the handler because it runs after this function has returned.
// The app state is the connection's context, so the connection ends with it.
void addOpenInNewTab(QMenu& menu, AppState& state, const QString& id, const QString& title)
{
    QObject::connect(MacMenuItemLabel{"Open in New Tab", "plus.rectangle.on.rectangle"}.addTo(menu),
                     &QAction::triggered, &state,
                     [&state, id, title] { state.openTab(MacSection::read, id, title, MacViewHint::default_); });
}

} // namespace

void MacHomeRowMenu::fill(QMenu& menu, const ThreadTrack& track) const
{
    // Handlers capture these references and a copy of the id instead of this, so a triggered
    // action does not need the MacHomeRowMenu object that filled the menu.
    ThreadsViewModel& model = threads;
    ArchivedThreadsModel& archive = archived;
    const QString id = track.id;
    addOpenInNewTab(menu, state, id, track.title);
    menu.addSeparator();

    const MacMenuItemLabel favorite = track.isFavorite ? MacMenuItemLabel{"Unfavorite", "star.slash"}
                                                       : MacMenuItemLabel{"Favorite", "star"};
    QObject::connect(favorite.addTo(menu), &QAction::triggered, &model, [&model, id] { model.toggleFavorite(id); });
    // The callback and the whole track are copied, so the rename starts from the title the row had
    // when the menu was filled.
    QObject::connect(MacMenuItemLabel{"Rename...", "pencil"}.addTo(menu), &QAction::triggered, &model,
                     [rename = rename, track] { rename(track); });
    MacWorkspaceSubmenu{workspaces, track.workspaceId,
                        [&model, id](std::optional<QString> workspace) { model.setWorkspace(std::move(workspace), id); }}
        .addTo(menu);
    QObject::connect(MacMenuItemLabel{"Copy Link", "link"}.addTo(menu), &QAction::triggered, &model,
                     [id] { copyAppLink(QStringLiteral("threads"), id); });
    menu.addSeparator();

    // A Thread already in the action section has no "Do Later". A resolved one gets both "Do
    // Later" and "Unresolve", while one in the action section gets only "Resolve" from this group.
    if (track.section != ThreadListSection::action) {
        QObject::connect(MacMenuItemLabel{"Do Later", "clock"}.addTo(menu), &QAction::triggered, &model, [&model, id] {
            detach([&model, id] { return model.moveThread(id, ThreadListSection::action, ThreadMove::later); },
                   QStringLiteral("Do Later"));
        });
    }
    if (track.section == ThreadListSection::resolved) {
        QObject::connect(MacMenuItemLabel{"Unresolve", "arrow.uturn.backward"}.addTo(menu), &QAction::triggered, &model,
                         [&model, id] {
                             detach([&model, id] { return model.unresolveThread(id, std::nullopt); },
                                    QStringLiteral("Unresolve"));
                         });
    } else {
        QObject::connect(MacMenuItemLabel{"Resolve", "checkmark.circle"}.addTo(menu), &QAction::triggered, &model,
                         [&model, id] {
                             detach([&model, id] { return model.resolveThread(id, ThreadListSection::resolved); },
                                    QStringLiteral("Resolve"));
                         });
    }
    QObject::connect(MacMenuItemLabel{"Archive", "archivebox", true}.addTo(menu), &QAction::triggered, &model,
                     [&model, &archive, id] {
                         detach(
                             [&model, &archive, id]() -> QCoro::Task<void> {
                                 // The archived list is loaded only after archiving has finished,
                                 // so that the reload can include this Thread. The coroutine reads
                                 // its captures again after the first co_await, so the lambda
                                 // object has to stay alive until the task ends.
                                 co_await model.archive(id);
                                 co_await archive.load();
                             },
                             QStringLiteral("Archive"));
                     });
}

void MacHomeRowMenu::fill(QMenu& menu, const ArchivedThreadItem& item) const
{
    ThreadsViewModel& model = threads;
    ArchivedThreadsModel& archive = archived;
    const QString id = item.id;
    addOpenInNewTab(menu, state, id, archivedTitle(item));
    menu.addSeparator();
    QObject::connect(MacMenuItemLabel{"Unarchive", "tray.and.arrow.up"}.addTo(menu), &QAction::triggered, &archive,
                     [&model, &archive, id] {
                         detach(
                             [&model, &archive, id]() -> QCoro::Task<void> {
                                 // The Threads model gets the row back only once the restore has
                                 // succeeded. On failure it is given an action error instead,
                                 // which MacHomeListView shows in its alert when it watches the
                                 // same model.
                                 if (co_await archive.restore(id))
                                     model.restoreLocally(id);
                                 else
                                     model.setActionError(QString::fromUtf8(restoreFailed));
                             },
                             QStringLiteral("Unarchive"));
                     });
}

} // namespace keldra
