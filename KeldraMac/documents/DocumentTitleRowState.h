#pragma once

#include "api/models/AssetDraftOutcome.h"

#include <QString>

#include <optional>

namespace keldra {

struct AssetDetailResponse;

// A notebook of cells shown as one, when every kind shows as blocks or its kind always does.
bool isNotebookDocument(const AssetDetailResponse& asset, bool blockPreviewAllTypes);

// What the title row of a document shows of its email draft and its saving, derived from the
// document and the screen's state.
namespace document_title_row {

// The Gmail sync mark of an email draft while "Sync drafts to Gmail" is on.
struct GmailSyncState {
    QString symbol;
    QString label;
    QString help;
    // Drawn in the accent colour: the background save failed and Gmail has no copy.
    bool warns = false;

    bool operator==(const GmailSyncState&) const = default;
};

// Where the background save of an email draft stands.
struct GmailCatchUp {
    std::optional<QString> caughtUpAssetId;
    bool failed = false;

    bool operator==(const GmailCatchUp&) const = default;
};

struct GmailButton {
    QString title;
    // Empty while saving: a small spinner stands in.
    QString symbol;
    QString help;
    bool enabled = true;

    bool operator==(const GmailButton&) const = default;
};

enum class SaveState { none, saving, notSaved };

bool isGmailSynced(const AssetDetailResponse& asset, const GmailCatchUp& catchUp);
// None while sync is off or once the draft has an outcome.
std::optional<GmailSyncState> gmailSyncState(const AssetDetailResponse& asset, bool syncOn,
                                             const std::optional<AssetDraftOutcome>& effectiveOutcome,
                                             const GmailCatchUp& catchUp);
// `text` is what would be mailed: the edited text while editing, else the content.
GmailButton gmailButton(const AssetDetailResponse& asset, const std::optional<AssetDraftOutcome>& effectiveOutcome,
                        bool saving, const QString& text);
// "Edit " and the kind's label in lower case.
QString editLabel(const QString& kind);
// Shown only while editing: a rename or a queued save first, else a failed save.
SaveState saveState(bool editing, bool renaming, int queuedSaves, bool hasProblem);

} // namespace document_title_row

} // namespace keldra
