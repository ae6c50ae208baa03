#pragma once

#include "api/models/MemoryType.h"
#include "recording/CaptureSelection.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

struct ContextPackInput;
struct SummaryStaleness;

// An edit of a capture selection, and the owner's closure that applies one. The capture controls
// keep no selection of their own: each change they make goes to the owner as an edit.
using CaptureSelectionEdit = std::function<void(CaptureSelection&)>;
using CaptureSelectionUpdate = std::function<void(const CaptureSelectionEdit&)>;

// What the capture controls show of a selection and the edits they make.
namespace capture_controls {

// The memory type the selection's capture type names; a meeting for any other.
MemoryType currentType(const CaptureSelection& selection);
// The type's pack label and symbol; "Text note" and "note.text" for a type without a pack.
QString typeLabel(MemoryType type);
QString typeSymbol(MemoryType type);

// The inputs the pack named by the capture type itself declares, in its order, kept to the keys in
// only when given; none when the capture type names no pack.
std::vector<ContextPackInput> visibleInputs(const CaptureSelection& selection,
                                            const std::optional<std::set<QString>>& only = std::nullopt);

// What a text or name field shows: the stored value's trimmed text, or nothing.
QString shownText(const CaptureSelection& selection, const QString& key);
// The option a choice shows as picked: the stored or default option, else the first, else none.
QString shownChoice(const CaptureSelection& selection, const ContextPackInput& input);

// Typing into a text field: the text stored as typed; blank removes the key.
CaptureSelectionEdit textEdit(const QString& key, const QString& text);
// Typing into a name field: a person of that name, keeping the stored e-mail only while the name is
// exactly the stored person's; blank removes the key.
CaptureSelectionEdit nameEdit(const QString& key, const QString& name);
// Picking a suggested person: name and e-mail as suggested.
CaptureSelectionEdit personEdit(const QString& key, const CapturePerson& person);
CaptureSelectionEdit typeEdit(MemoryType type);

// A suggested person as the menu lists them: "name · email", or the name alone.
QString personTitle(const CapturePerson& person);

// The regenerate offer for a stale summary; none while the summary matches.
std::optional<QString> stalenessText(const std::optional<SummaryStaleness>& staleness,
                                     const CaptureSelection& selection);
// "Who was this 1:1 with?" for one missing person, else "A few details for your 1:1 notes".
QString missingInputsTitle(const std::vector<ContextPackInput>& missing, const CaptureSelection& selection);

} // namespace capture_controls

} // namespace keldra
