/*
 * Derives what a document's title row shows from the values passed in, keeping no state of its
 * own, so the caller has to ask again when an input changes. The Gmail mark and the Gmail button
 * both read the stored draft through gmailDraftOf, which also copes with a document without data.
 * Where several conditions hold at once, the order of the tests decides which one is shown.
 */
#include "documents/DocumentTitleRowState.h"

#include "api/models/AssetDetailResponse.h"
#include "api/models/AssetKindDefinition.h"

#include <QCoreApplication>

namespace keldra::document_title_row {

namespace {

QString titleRowText(const char* text)
{
    // The English text is the lookup key within this context, so changing either one here loses
    // the existing translations.
    return QCoreApplication::translate("DocumentTitleRow", text);
}

const std::optional<AssetGmailDraft>& gmailDraftOf(const AssetDetailResponse& asset)
{
    // The static empty value lets the function return a reference in both cases. Otherwise the
    // reference points into the asset, which must outlive it.
    static const std::optional<AssetGmailDraft> none;
    return asset.data ? asset.data->gmailDraft : none;
}

bool isSent(const std::optional<AssetDraftOutcome>& outcome)
{
    return outcome && outcome->state == QStringLiteral("sent");
}

} // namespace

bool isGmailSynced(const AssetDetailResponse& asset, const GmailCatchUp& catchUp)
{
    // The catch-up counts only for the document it names, so one that finished for another
    // document does not mark this one as synced.
    return gmailDraftOf(asset) || catchUp.caughtUpAssetId == asset.id;
}

std::optional<GmailSyncState> gmailSyncState(const AssetDetailResponse& asset, bool syncOn,
                                             const std::optional<AssetDraftOutcome>& effectiveOutcome,
                                             const GmailCatchUp& catchUp)
{
    if (!syncOn || effectiveOutcome)
        return std::nullopt;
    const bool synced = isGmailSynced(asset, catchUp);
    const bool edited = gmailDraftOf(asset) && gmailDraftOf(asset)->editedInGmailAt;
    GmailSyncState state;
    // A failure warns only while there is no sign of a copy in Gmail: with failed set and a stored
    // draft, the mark reads "Synced" and warns stays false.
    state.warns = catchUp.failed && !synced;
    const QString settingOn = titleRowText("Sync drafts to Gmail is on in Settings");
    // Tested before synced, because an edited draft is also a stored one and would otherwise show
    // as "Synced".
    if (edited) {
        state.symbol = QStringLiteral("pencil.circle");
        state.label = titleRowText("Edited in Gmail");
        state.help = titleRowText("Changed in Gmail, so Keldra stopped updating it there");
    } else if (synced) {
        state.symbol = QStringLiteral("checkmark.circle");
        state.label = titleRowText("Synced");
        state.help = titleRowText("Keldra keeps this draft up to date in your Gmail Drafts");
    } else if (catchUp.failed) {
        state.symbol = QStringLiteral("exclamationmark.circle");
        state.label = titleRowText("Not synced");
        state.help = settingOn;
    } else {
        state.symbol = QStringLiteral("arrow.triangle.2.circlepath");
        state.label = titleRowText("Syncing…");
        state.help = settingOn;
    }
    return state;
}

GmailButton gmailButton(const AssetDetailResponse& asset, const std::optional<AssetDraftOutcome>& effectiveOutcome,
                        bool saving, const QString& text)
{
    GmailButton button;
    const bool hasDraft = gmailDraftOf(asset).has_value();
    if (saving) {
        button.title = titleRowText("Saving…");
    } else {
        button.title = hasDraft || isSent(effectiveOutcome) ? titleRowText("Open in Gmail") : titleRowText("Draft in Gmail");
        button.symbol = QStringLiteral("envelope");
    }
    button.help = hasDraft ? titleRowText("Open this draft in Gmail")
                           : titleRowText("Save this draft to your Gmail Drafts and open it there");
    button.enabled = !saving && !text.isEmpty();
    return button;
}

QString editLabel(const QString& kind)
{
    // The trailing space separates the two words, so a translation has to keep it.
    return titleRowText("Edit ") + AssetKindDefinition::labelFor(kind).toLower();
}

SaveState saveState(bool editing, bool renaming, int queuedSaves, bool hasProblem)
{
    if (!editing)
        return SaveState::none;
    // Work under way hides an earlier problem: with one queued save and hasProblem set the result
    // is saving, and notSaved appears only if the problem is still set once the queue is at 0 and
    // no rename runs.
    if (renaming || queuedSaves > 0)
        return SaveState::saving;
    return hasProblem ? SaveState::notSaved : SaveState::none;
}

} // namespace keldra::document_title_row
