/*
 * Builds the document's menu from its current state and carries out the entries that need a dialog
 * or another tab. fill copies the document once and appends three groups in order: where the draft
 * came from, what can be done with the draft, and what can be done with the document. Work that
 * waits on a request is handed to parts_.run as a function returning a coroutine, while dialogs
 * and tab changes happen here. Entries capture the values they need, because the follower's
 * document can change while the menu is open.
 */
#include "documents/views/DocumentMoreMenu.h"

#include "app/AppState.h"
#include "api/models/AssetKindDefinition.h"
#include "documents/DocumentRowFollower.h"
#include "documents/DocumentTabState.h"
#include "documents/DocumentTitleActions.h"
#include "documents/DraftNotice.h"
#include "documents/views/DocumentAlert.h"
#include "documents/views/DocumentDraftActions.h"
#include "email/GmailDraftSaver.h"
#include "logging/AppLink.h"
#include "ui/MacRenameDialog.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "work/PlanContainers.h"
#include "work/SharedWorkList.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace keldra {

namespace {

// The menu is the connection's context as well as the owner of the entry, so both go with it. The
// entry is returned for callers that want to disable it.
QAction* moreMenuEntry(QMenu& menu, const QString& text, const QString& symbol, std::function<void()> action)
{
    QAction* entry = menu.addAction(Symbols::icon(symbol, 14, Palette::primaryText()), Labels::menuText(text));
    QObject::connect(entry, &QAction::triggered, &menu, std::move(action));
    return entry;
}

// A missing outcome matches no state, so a draft without one counts as neither sent nor archived.
bool outcomeIs(const std::optional<AssetDraftOutcome>& outcome, const char* state)
{
    return outcome && outcome->state == QLatin1String(state);
}

} // namespace

DocumentMoreMenu::DocumentMoreMenu(QWidget* screen, Parts parts)
    : QObject(screen), screen_(screen), parts_(std::move(parts))
{
    // The dialog is bound to showRename_ and renameText_, the same members that startRename sets,
    // so it must not be used after this object is gone.
    rename_ = new MacRenameDialogModifier(
        screen, Binding<bool>::to(showRename_), tr("Rename Document"), tr("Title"), Binding<QString>::to(renameText_),
        [this] {
            // The text is copied now, and the guarded pointer covers title actions that are gone
            // by the time the task runs. The function is itself a coroutine that reads its
            // captures from the function object, so run has to keep that object until the task
            // ends. The favourite entry relies on the same rule.
            parts_.run([title = QPointer(parts_.title), text = renameText_]() -> QCoro::Task<void> {
                if (title)
                    co_await title->commitRename(text);
            });
        });
}

// Appends without clearing, so the caller has to pass an emptied menu. With no document loaded the
// menu stays empty.
void DocumentMoreMenu::fill(QMenu& menu)
{
    const auto& shown = parts_.follower->state().asset();
    if (!shown)
        return;
    // The entries act on the document as it was when the menu opened.
    const AssetDetailResponse asset = *shown;
    fillOrigin(menu, asset);
    fillDraft(menu, asset);
    fillDocument(menu, asset);
}

void DocumentMoreMenu::fillOrigin(QMenu& menu, const AssetDetailResponse&)
{
    // The work list's model is checked before the plan lookup. A document that belongs to a plan
    // gets neither entry of this group, as the title row then shows a breadcrumb to it.
    const bool inPlan = parts_.appState && SharedWorkList::of(*parts_.appState).model() &&
                        PlanContainers(*parts_.appState).planContainerItemForDocument(parts_.assetId);
    if (inPlan)
        return;
    const DocumentDraftActions& drafts = *parts_.drafts;
    QAction* thread = moreMenuEntry(menu, tr("Open thread"), QStringLiteral("text.bubble"), [this] { openOriginThread(); });
    // The thread entry stays visible but disabled when there is no draft row, or when its thread
    // id is missing or empty. The plan entry below is left out altogether when it has no task.
    thread->setEnabled(drafts.hasOrigin() && !drafts.originThreadId().value_or(QString()).isEmpty());
    if (drafts.hasOrigin() && drafts.originTaskId()) {
        // Pointing this tab at the plan replaces this screen, the menu and its button included: done
        // from the event loop, once the menu's own handling of the click has returned.
        moreMenuEntry(menu, tr("Open plan"), QStringLiteral("list.bullet.clipboard"),
                      [this, taskId = *drafts.originTaskId()] {
                          QMetaObject::invokeMethod(this, [this, taskId] { openOriginPlan(taskId); },
                                                    Qt::QueuedConnection);
                      });
        menu.addSeparator();
    }
}

void DocumentMoreMenu::fillDraft(QMenu& menu, const AssetDetailResponse& asset)
{
    DocumentDraftActions* drafts = parts_.drafts;
    // The kind is lowered before the lookup, so "Email" is looked up as "email". While the draft
    // is still being written no rewrite is offered.
    if (rewritableKinds().contains(asset.assetType.toLower()) &&
        parts_.follower->draftRun().kind != DraftRun::Kind::writing) {
        QMenu* rewrite = menu.addMenu(Symbols::icon(QStringLiteral("arrow.triangle.2.circlepath.doc.on.clipboard"), 14,
                                                    Palette::primaryText()),
                                      tr("Rewrite as"));
        rewrite->setObjectName(QStringLiteral("document-rewrite-as"));
        moreMenuEntry(*rewrite, tr("Design"), QStringLiteral("square.3.layers.3d"),
                      [this, drafts] { parts_.run([drafts] { return drafts->startDesign(); }); });
        menu.addSeparator();
    }
    // Worked out from the document together with the overrides, so an archive or move back made in
    // this screen counts before the document itself carries it.
    const std::optional<AssetDraftOutcome> outcome = effectiveDraftOutcome(asset, drafts->overrides());
    // Updating needs a draft that already exists in Gmail and has not been sent.
    if (asset.data && asset.data->gmailDraft && !outcomeIs(outcome, "sent")) {
        QAction* update = moreMenuEntry(menu, tr("Update Gmail draft"), QStringLiteral("arrow.triangle.2.circlepath"),
                                        [this] { parts_.updateGmailDraft(); });
        // Taken when the menu is filled; a save that starts or ends while it is open does not
        // change the entry.
        update->setEnabled(!parts_.gmailSaver->isSaving());
        menu.addSeparator();
    }
    // Archiving works on the draft row, so documents without one get no such entry, and neither do
    // sent drafts.
    if (!drafts->hasOrigin() || outcomeIs(outcome, "sent"))
        return;
    if (outcomeIs(outcome, "archived"))
        moreMenuEntry(menu, tr("Move back to drafts"), QStringLiteral("arrow.uturn.backward"),
                      [this, drafts] { parts_.run([drafts] { return drafts->setDraftArchived(false); }); });
    else
        moreMenuEntry(menu, tr("Archive draft"), QStringLiteral("archivebox"),
                      [this, drafts] { parts_.run([drafts] { return drafts->setDraftArchived(true); }); });
    menu.addSeparator();
}

void DocumentMoreMenu::fillDocument(QMenu& menu, const AssetDetailResponse& asset)
{
    moreMenuEntry(menu, tr("Rename..."), QStringLiteral("pencil"), [this, asset] { startRename(asset); });
    const bool favorite = asset.isFavorite;
    moreMenuEntry(menu, favorite ? tr("Unfavorite") : tr("Favorite"),
                  favorite ? QStringLiteral("star.slash") : QStringLiteral("star"), [this, favorite] {
                      // Sends the opposite of what the menu showed: opened on a favourite it asks
                      // for false, even if the mark has changed since.
                      parts_.run([title = QPointer(parts_.title), favorite]() -> QCoro::Task<void> {
                          if (title)
                              co_await title->setFavorite(!favorite);
                      });
                  });
    // The content is copied when the menu opens. A document without content puts an empty text on
    // the clipboard.
    moreMenuEntry(menu, tr("Copy Content"), QStringLiteral("doc.on.doc"), [content = asset.content.value_or(QString())] {
        QApplication::clipboard()->setText(content);
    });
    moreMenuEntry(menu, tr("Copy Link"), QStringLiteral("link"),
                  [id = asset.id] { copyAppLink(QStringLiteral("documents"), id); });
    menu.addSeparator();
    moreMenuEntry(menu, tr("Move to Trash"), QStringLiteral("trash"), [this] { confirmTrash(); });
}

void DocumentMoreMenu::startRename(const AssetDetailResponse& asset)
{
    // Text and flag are set before the refresh, which has the dialog take up both.
    renameText_ = asset.title;
    showRename_ = true;
    rename_->refresh();
}

// Reads the title afresh, as the document may have been renamed since the menu was filled; a title
// T gives "T will be moved to the trash." Cancel needs no handler, because nothing has happened
// until Trash is clicked.
void DocumentMoreMenu::confirmTrash()
{
    if (!screen_)
        return;
    const auto& asset = parts_.follower->state().asset();
    QMessageBox* confirm = documentAlert(QStringLiteral("document-trash-confirm"), tr("Move to Trash?"),
                                         asset ? asset->title + tr(" will be moved to the trash.") : QString(), screen_);
    QPushButton* trash = confirm->addButton(tr("Trash"), QMessageBox::DestructiveRole);
    trash->setObjectName(QStringLiteral("document-trash"));
    confirm->addButton(QMessageBox::Cancel);
    connect(trash, &QPushButton::clicked, this,
            [this, drafts = parts_.drafts] { parts_.run([drafts] { return drafts->trashDocument(); }); });
    confirm->open();
}

void DocumentMoreMenu::openOriginThread()
{
    const std::optional<QString>& threadId = parts_.drafts->originThreadId();
    // Checked again although the menu disables its entry, because this method is public and the
    // draft row may have been reloaded in between.
    if (!parts_.appState || !parts_.drafts->hasOrigin() || !threadId || threadId->isEmpty())
        return;
    parts_.appState->openTab(MacSection::read, *threadId, tr("Thread"), MacViewHint::default_);
}

void DocumentMoreMenu::openOriginPlan(const QString& taskId)
{
    if (!parts_.appState)
        return;
    PlanContainers plans(*parts_.appState);
    // A plan container that this tab can open is preferred. Otherwise the tab itself is pointed
    // from the document to the task's plan, so no second tab appears.
    if (SharedWorkList::of(*parts_.appState).model() && plans.canOpenPlanContainer(parts_.tabId)) {
        plans.openPlanContainer(parts_.tabId);
        return;
    }
    parts_.appState->retargetTab(parts_.tabId, MacSection::write, parts_.assetId, MacSection::tasks, taskId, tr("Plan"),
                                 MacViewHint::plan);
}

} // namespace keldra
