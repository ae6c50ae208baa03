/*
 * Fills menus with the share entries from one table and runs the entry that was chosen. A click
 * goes from its action to choose(), which loads the memory's texts in a detached coroutine, and
 * from there to perform(), which passes them to the share helper or opens the dialog. Actions and
 * coroutine each hold a copy of this struct, so the struct that filled the menu may go away first.
 * The owning view is tracked with a QPointer, because it can be destroyed before a click or while
 * the texts load.
 */
#include "memories/views/MacMemoryShareMenuItems.h"

#include "core/Detached.h"
#include "memories/MemoryShareActions.h"
#include "memories/views/MacMemoryShareDialog.h"
#include "platform/Pasteboard.h"
#include "ui/MacMenuItemLabel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace keldra {

namespace {

using ShareEntry = MacMemoryShareMenuItems::Entry;

// The title is decoded as UTF-8 because "Other…" needs it; symbol and name are decoded as Latin-1,
// so keep those two ASCII. The name becomes the action's object name.
struct ShareEntryLabel {
    ShareEntry entry;
    const char* title;
    const char* symbol;
    const char* name;
};

// The order here is the order in the menu, and addTo() puts a separator before `other`.
constexpr ShareEntryLabel shareEntryLabels[] = {
    {ShareEntry::email, "Email", "envelope", "memory-share-email"},
    {ShareEntry::copyRichText, "Copy as rich text", "doc.on.clipboard", "memory-share-rich-text"},
    {ShareEntry::copyMarkdown, "Copy as markdown", "doc.text", "memory-share-markdown"},
    {ShareEntry::copyPlainText, "Copy as plain text", "text.alignleft", "memory-share-plain-text"},
    {ShareEntry::copyTranscript, "Copy transcript", "waveform", "memory-share-transcript"},
    {ShareEntry::other, "Other\u2026", "square.and.arrow.up", "memory-share-other"},
};

// "Other…" sits in the window the menu came from, else in the active window; with neither there
// is nothing to show it in.
void showShareDialog(const MacMemoryShareHelper::Content& content, Pasteboard& pasteboard, QWidget* owner)
{
    QWidget* window = owner ? owner->window() : QApplication::activeWindow();
    if (!window)
        return;
    auto* dialog = new MacMemoryShareDialog(content, pasteboard, window);
    // open() returns at once and no pointer to the dialog is kept, so the dialog has to delete
    // itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace

MacMemoryShareMenuItems::Services MacMemoryShareMenuItems::Services::system()
{
    return {&Pasteboard::general(), [] { QApplication::beep(); }};
}

void MacMemoryShareMenuItems::addTo(QMenu& menu, QWidget* owner) const
{
    for (const ShareEntryLabel& label : shareEntryLabels) {
        if (label.entry == Entry::other)
            menu.addSeparator();
        QAction* action = MacMenuItemLabel{QString::fromUtf8(label.title), QString::fromLatin1(label.symbol)}.addTo(menu);
        action->setObjectName(QString::fromLatin1(label.name));
        // The menu is the connection's context, so the connection ends with the menu. The copied
        // items also share ownership of the database, which keeps it alive as long as the action
        // can be triggered.
        QObject::connect(action, &QAction::triggered, &menu,
                         [items = *this, entry = label.entry, window = QPointer<QWidget>(owner)] { items.choose(entry, window); });
    }
}

QMenu* MacMemoryShareMenuItems::addSubmenuTo(QMenu& menu, QWidget* owner) const
{
    QMenu* share = menu.addMenu(QString());
    // The submenu is created with an empty title; its label and symbol are set here on the action
    // that stands for it in the parent menu.
    MacMenuItemLabel{QObject::tr("Share"), QStringLiteral("square.and.arrow.up")}.apply(*share->menuAction());
    share->setObjectName(QStringLiteral("memory-share"));
    share->menuAction()->setObjectName(QStringLiteral("memory-share"));
    addTo(*share, owner);
    return share;
}

void MacMemoryShareMenuItems::choose(Entry entry, QWidget* owner) const
{
    // The task outlives the menu: it holds the id, the database and the services itself.
    detach([items = *this, entry, window = QPointer<QWidget>(owner)]() -> QCoro::Task<void> {
        QString id = items.memoryId;
        std::shared_ptr<AppDatabase> database = items.database;
        const std::optional<MacMemoryShareHelper::Content> content = co_await MacMemoryShareHelper::content(id, database);
        if (!content) {
            items.services.alertSound();
            co_return;
        }
        // The pointer is read only after the wait: if the view was destroyed meanwhile it is null,
        // and "Other…" falls back to the active window.
        perform(entry, *content, items.services, window);
    }, QStringLiteral("MacMemoryShareMenuItems"));
}

void MacMemoryShareMenuItems::perform(Entry entry, const MacMemoryShareHelper::Content& content, const Services& services,
                                      QWidget* owner)
{
    // Dereferenced for every entry, even email, so services must carry a pasteboard although the
    // field's own default is null.
    Pasteboard& pasteboard = *services.pasteboard;
    switch (entry) {
    case Entry::email:
        MacMemoryShareHelper::composeEmail(content);
        return;
    case Entry::copyRichText:
        MacMemoryShareHelper::copyRichText(content.summaryMarkdown, pasteboard);
        return;
    case Entry::copyMarkdown:
        MacMemoryShareHelper::copyPlainText(content.summaryMarkdown, pasteboard);
        return;
    case Entry::copyPlainText:
        // Plain text means the transcript when there is one, and the summary's Markdown otherwise.
        MacMemoryShareHelper::copyPlainText(
            content.transcriptPlain.isEmpty() ? content.summaryMarkdown : content.transcriptPlain, pasteboard);
        return;
    case Entry::copyTranscript:
        // The timed VTT transcript is preferred over the plain one. With both empty, an empty text
        // is passed on.
        MacMemoryShareHelper::copyPlainText(
            content.transcriptVTT.isEmpty() ? content.transcriptPlain : content.transcriptVTT, pasteboard);
        return;
    case Entry::other:
        showShareDialog(content, pasteboard, owner);
        return;
    }
}

} // namespace keldra
