/*
 * Builds the form for one import once, in the constructor, from top to bottom: header, refusal
 * notice, preview card, editable fields and a note on what comes next. The form keeps its own copy
 * of the item, which the refusal and preview steps read, and it does not rebuild itself when the
 * coordinator's item changes. Edits go straight to the coordinator together with the item's id.
 * The notices' buttons also act through the coordinator, and may close the sheet, remove this item
 * or change its kind.
 */
#include "imports/views/ImportPreviewForm.h"

#include "imports/ImportCoordinator.h"
#include "imports/views/ImportAudioPlayer.h"
#include "imports/views/ImportComponents.h"
#include "imports/views/ImportMetadataFields.h"
#include "ui/Appearance.h"
#include "ui/DisclosureToggle.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace components = import_components;

ImportPreviewForm::ImportPreviewForm(ImportCoordinator& coordinator, const ImportItem& item,
                                     const std::vector<WorkspaceItem>& workspaces, QWidget* parent)
    : QWidget(parent)
    , coordinator_(coordinator)
    , item_(item)
{
    // The page component fills in layout, and the widget holding that layout becomes the parent of
    // what is added below.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QBoxLayout* layout = nullptr;
    outer->addWidget(components::page(QStringLiteral("import-preview"), this, layout));
    QWidget* content = layout->parentWidget();

    // An import without a kind yet is shown as notes. This is for display: nothing is stored on
    // the item, and the byte count likewise stays empty until the file is staged.
    const ImportKind kind = item.kind.value_or(ImportKind::notes);
    const std::optional<qint64> bytes = item.staged ? std::optional(item.staged->byteCount) : std::nullopt;
    layout->addWidget(components::header(kind, QStringLiteral("New import"), item.sourceName,
                                         components::metadataLine(item.sourceName, bytes, item.audioDuration), content));
    // Both calls append to the same layout, so their order is the order on screen: a refusal
    // stands above the preview, and the fields follow. Either may add nothing.
    addRefusal(*layout);
    addPreview(*layout);

    QFrame* fieldsCard = components::card(true, QString(), content);
    // The kinds on offer come from staging; before that the list is empty.
    const std::vector<ImportKind> kinds = item.staged ? item.staged->kinds : std::vector<ImportKind>{};
    auto* fields = new ImportMetadataFields(item.title, item.workspaceId, kind, kinds, workspaces, fieldsCard);
    // The handlers hold a copy of the id, because they run long after the constructor's item
    // reference may have ended. Passing it each time keeps an edit on this import even if another
    // one is selected by then.
    const QString id = item.id;
    connect(fields, &ImportMetadataFields::titleEdited, this, [this, id](const QString& title) { coordinator_.setTitle(title, id); });
    connect(fields, &ImportMetadataFields::kindChosen, this, [this, id](ImportKind chosen) { coordinator_.setKind(chosen, id); });
    connect(fields, &ImportMetadataFields::workspaceChosen, this,
            [this, id](std::optional<QString> workspace) { coordinator_.setWorkspace(std::move(workspace), id); });
    components::cardLayout(*fieldsCard)->addWidget(fields);
    layout->addWidget(fieldsCard);

    // This compares the optional itself, not the fallback above, so an import without a kind gets
    // the general wording.
    const QString note = item.kind == ImportKind::audio
        ? QStringLiteral("Keldra transcribes the recording, then shows you the transcript to review before anything is saved.")
        : QStringLiteral("You'll review it before it's saved to Memories.");
    layout->addWidget(PaletteWidgets::paragraph(QStringLiteral("import-review-note"), note,
                                                Fonts::named(QStringLiteral("Charter-Roman"), 14), Palette::mutedInk, content));
    layout->addStretch(1);
}

// Adds at most one notice. Without a refusal there is none; a refusal without a duplicate shows
// its message and no action; a duplicate offers either the existing memory or the draft already
// under way, depending on its action.
void ImportPreviewForm::addRefusal(QBoxLayout& layout)
{
    if (!item_.refusal)
        return;
    QWidget* content = layout.parentWidget();
    const std::optional<ImportRefusal::Duplicate>& duplicate = item_.refusal->duplicate;
    if (!duplicate) {
        layout.addWidget(components::notice(item_.refusal->message, QStringLiteral("import-refusal"), {}, {}, {}, content));
        return;
    }
    // Copies for the button handlers: id is this import, target is the memory or draft it
    // duplicates. Mixing them up would remove or open the wrong one.
    const QString id = item_.id;
    const QString title = item_.title;
    const QString target = duplicate->id;
    if (duplicate->action == ImportRefusal::Duplicate::Action::openExisting) {
        layout.addWidget(components::notice(QStringLiteral("This file is already in Memories."), QStringLiteral("import-duplicate"),
                                            QStringLiteral("Open Existing"), QStringLiteral("import-open-existing"),
                                            [this, target, title] {
                                                // The coordinator is taken into a local first,
                                                // because closing the sheet can end this form, and
                                                // the lines after it must not reach the coordinator
                                                // through the form's member. The openMemory callback
                                                // may be unset, in which case the sheet just closes.
                                                ImportCoordinator& coordinator = coordinator_;
                                                coordinator.sheetDidClose();
                                                if (coordinator.openMemory)
                                                    coordinator.openMemory(target, title);
                                            },
                                            content));
        return;
    }
    layout.addWidget(components::notice(QStringLiteral("You're already importing this file."), QStringLiteral("import-duplicate"),
                                        QStringLiteral("Resume"), QStringLiteral("import-resume"),
                                        [this, id, target] {
                                            // The same precaution as above: removing this import
                                            // can take the form with it. This import goes first,
                                            // then the draft it duplicates is opened in its place.
                                            ImportCoordinator& coordinator = coordinator_;
                                            coordinator.remove(id);
                                            coordinator.openDraft(target);
                                        },
                                        content));
}

// Adds what was read from the file, and nothing while the file is not staged. The card is appended
// at the very end, so anything put into the outer layout on the way stands above it.
void ImportPreviewForm::addPreview(QBoxLayout& layout)
{
    if (!item_.staged)
        return;
    QWidget* content = layout.parentWidget();
    const ImportPreview& preview = item_.staged->preview;
    // A document comes with a card of its own, so it returns before the shared card is made;
    // otherwise an empty card would be left over. The document case in the switch below is
    // therefore not reached.
    if (preview.kind == ImportPreview::Kind::document) {
        layout.addWidget(new ImportDocumentCard(item_.sourceName, content));
        return;
    }
    QFrame* card = components::card(false, QString(), content);
    QBoxLayout* inside = components::cardLayout(*card);
    switch (preview.kind) {
    case ImportPreview::Kind::audio:
        card->setObjectName(QStringLiteral("import-preview-audio"));
        inside->addWidget(components::sectionLabel(QStringLiteral("Recording"), card));
        inside->addWidget(new ImportAudioPlayer(QUrl::fromLocalFile(item_.staged->stagedPath), coordinator_.makeAudioPlayer, card));
        break;
    case ImportPreview::Kind::document:
        break;
    case ImportPreview::Kind::text:
        // An unset kind also differs from transcript, so text without a chosen kind is shown as
        // notes.
        if (item_.kind != ImportKind::transcript) {
            card->setObjectName(QStringLiteral("import-preview-notes"));
            inside->addWidget(components::sectionLabel(QStringLiteral("Notes"), card));
            inside->addWidget(components::text(preview.text, card));
        } else if (const std::optional<QString> problem = item_.transcriptProblem()) {
            // Text chosen as a transcript but not usable as one. The way out, importing it as
            // notes, gets a button title only if staging listed notes among the file's kinds;
            // otherwise the title is empty, as in a notice without an action.
            const bool notesAllowed = std::find(item_.staged->kinds.begin(), item_.staged->kinds.end(), ImportKind::notes)
                != item_.staged->kinds.end();
            const QString id = item_.id;
            // Added to the outer layout, not to the card, so the problem is read before the
            // original text below it.
            layout.addWidget(components::notice(*problem, QStringLiteral("import-transcript-problem"),
                                                notesAllowed ? QStringLiteral("Import as Notes") : QString(),
                                                QStringLiteral("import-as-notes"),
                                                [this, id] { coordinator_.setKind(ImportKind::notes, id); }, content));
            inside->addWidget(components::sectionLabel(QStringLiteral("Original"), card));
            inside->addWidget(components::text(preview.text, card));
        } else {
            card->setObjectName(QStringLiteral("import-transcript-lines"));
            inside->addWidget(components::sectionLabel(
                QStringLiteral("Transcript \u00B7 %1 lines").arg(preview.subtitleLines.size()), card));
            inside->addWidget(new ImportLines(preview.subtitleLines, card));
            // The original text is made before its toggle, because the toggle takes it as the
            // widget to control, but it is added to the card after it, so that it unfolds
            // underneath.
            auto* original = new QWidget(card);
            original->setObjectName(QStringLiteral("import-original-text"));
            auto* originalLayout = new QVBoxLayout(original);
            originalLayout->setContentsMargins(0, 8, 0, 0);
            originalLayout->addWidget(components::text(preview.text, original));
            auto* disclosure = new DisclosureToggle(QStringLiteral("Original text"), Fonts::system(13, QFont::Medium), original, card);
            // The palette stores a plain colour, not a link to the accent, so the tint is applied
            // now and again whenever the appearance changes. The toggle is the connection's
            // context, which ends the connection when the toggle is destroyed.
            const auto tint = [disclosure] {
                QPalette colours = disclosure->palette();
                colours.setColor(QPalette::ButtonText, Palette::accent());
                disclosure->setPalette(colours);
            };
            tint();
            connect(&Appearance::shared(), &Appearance::changed, disclosure, tint);
            inside->addWidget(disclosure);
            inside->addWidget(original);
        }
        break;
    }
    layout.addWidget(card);
}

} // namespace keldra
