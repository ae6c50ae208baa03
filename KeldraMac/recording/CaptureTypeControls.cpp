/*
 * Derives what the capture controls display from a selection, and packs each change as a closure
 * for the selection's owner to apply. The closures copy their arguments and read the selection
 * only when they run, so they work on its state at that time and do not depend on the control that
 * made them. What is stored or removed is decided by setInput and switchType, so the edits here
 * add no blank test of their own.
 */
#include "recording/CaptureTypeControls.h"

#include "app/ContextPackDefinition.h"
#include "app/MemoryTypeContextPack.h"
#include "recording/SummaryProvenance.h"

#include <algorithm>

namespace keldra::capture_controls {

namespace {

// The pointer leads into the selection's own map, so it must not be used after its entry is
// erased.
const CaptureInputValue* storedValue(const CaptureSelection& selection, const QString& key)
{
    const auto found = selection.captureInputs.find(key);
    return found == selection.captureInputs.end() ? nullptr : &found->second;
}

} // namespace

MemoryType currentType(const CaptureSelection& selection)
{
    return memory_type::fromCaptureType(selection.captureType);
}

QString typeLabel(MemoryType type)
{
    const ContextPackDefinition* pack = ContextPackDefinition::byId(memory_type::contextPackId(type));
    return pack ? pack->label : QStringLiteral("Text note");
}

QString typeSymbol(MemoryType type)
{
    const ContextPackDefinition* pack = ContextPackDefinition::byId(memory_type::contextPackId(type));
    return pack ? pack->symbol : QStringLiteral("note.text");
}

std::vector<ContextPackInput> visibleInputs(const CaptureSelection& selection,
                                            const std::optional<std::set<QString>>& only)
{
    // Looked up by the raw capture type and not through currentType, so an unknown id shows no
    // inputs even though it still has a type to display.
    const ContextPackDefinition* pack = ContextPackDefinition::byId(selection.captureType);
    if (!pack)
        return {};
    std::vector<ContextPackInput> inputs;
    std::copy_if(pack->inputs.begin(), pack->inputs.end(), std::back_inserter(inputs),
                 [&](const ContextPackInput& input) { return !only || only->contains(input.key); });
    return inputs;
}

QString shownText(const CaptureSelection& selection, const QString& key)
{
    const CaptureInputValue* stored = storedValue(selection, key);
    return stored ? stored->trimmedText() : QString();
}

QString shownChoice(const CaptureSelection& selection, const ContextPackInput& input)
{
    if (const std::optional<QString> chosen = selection.choiceValue(input))
        return *chosen;
    // The first option is only displayed, not stored: a required choice without a default still
    // counts as missing until an edit stores an option.
    return input.options.empty() ? QString() : input.options.front().id;
}

CaptureSelectionEdit textEdit(const QString& key, const QString& text)
{
    return [key, text](CaptureSelection& selection) { selection.setInput(CaptureInputValue::text(text), key); };
}

CaptureSelectionEdit nameEdit(const QString& key, const QString& name)
{
    return [key, name](CaptureSelection& selection) {
        CapturePerson person{name, std::nullopt};
        // The e-mail has to be copied out before setInput replaces the stored person. If "Ann" is
        // stored with an e-mail, editing to "Anna" drops it, and going back to "Ann" does not
        // restore it, because the stored person has none by then.
        if (const CaptureInputValue* stored = storedValue(selection, key)) {
            const auto* storedPerson = std::get_if<CapturePerson>(&stored->value);
            if (storedPerson && storedPerson->name == name)
                person.email = storedPerson->email;
        }
        selection.setInput(CaptureInputValue::person(std::move(person)), key);
    };
}

CaptureSelectionEdit personEdit(const QString& key, const CapturePerson& person)
{
    return [key, person](CaptureSelection& selection) { selection.setInput(CaptureInputValue::person(person), key); };
}

CaptureSelectionEdit typeEdit(MemoryType type)
{
    return [type](CaptureSelection& selection) { selection.switchType(type); };
}

QString personTitle(const CapturePerson& person)
{
    return person.email ? person.name + QStringLiteral(" · ") + *person.email : person.name;
}

std::optional<QString> stalenessText(const std::optional<SummaryStaleness>& staleness,
                                     const CaptureSelection& selection)
{
    if (!staleness)
        return std::nullopt;
    // writtenAs is read only for the other kind of staleness: with "Standup" there, the text
    // begins "Written as Standup" and ends with the label of the type now selected.
    if (staleness->kind == SummaryStaleness::Kind::inputs)
        return QStringLiteral("Written before these details changed · Regenerate");
    return QStringLiteral("Written as ") + staleness->writtenAs + QStringLiteral(" · Regenerate as ")
         + typeLabel(currentType(selection));
}

QString missingInputsTitle(const std::vector<ContextPackInput>& missing, const CaptureSelection& selection)
{
    const QString label = typeLabel(currentType(selection));
    // A single missing input of another kind, or two missing people, get the general title.
    if (missing.size() == 1 && missing.front().kind == ContextPackInputKind::person)
        return QStringLiteral("Who was this ") + label + QStringLiteral(" with?");
    return QStringLiteral("A few details for your ") + label + QStringLiteral(" notes");
}

} // namespace keldra::capture_controls
