/*
 * Shows one import draft as a page chosen by its state, and passes the edits made there to the
 * coordinator. build makes a whole new body for the state; redraw calls it for a newer draft,
 * except when one ready draft follows another, where redrawReview swaps single parts so that
 * typing and the recording stay undisturbed. Choices and titles all go through save, which changes
 * no widget itself: the page changes when redraw is given a newer draft. Details are read from the
 * coordinator by draft id, and shownDetail_ remembers which one the content card was built from.
 */
#include "imports/views/ImportDraftPane.h"

#include "api/APIClient.h"
#include "api/StorageTransfer.h"
#include "api/catalog/ImportAPI.h"
#include "api/models/ImportFormatting.h"
#include "imports/views/ImportAudioPlayer.h"
#include "core/Detached.h"
#include "imports/ImportCoordinator.h"
#include "imports/ImportKinds.h"
#include "imports/views/ImportComponents.h"
#include "imports/views/ImportMetadataFields.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace components = import_components;

namespace {

// An audio draft stays audio; a text draft may become what its extension allows, never audio.
std::vector<ImportKind> offeredKinds(const ImportDraft& draft)
{
    if (draft.kind == ImportKind::audio)
        return {ImportKind::audio};
    // The suffix is what follows the last dot, so "talk.v2.txt" is looked up as "txt" and a name
    // without a dot as an empty string.
    std::vector<ImportKind> kinds = import_kinds::kinds(QFileInfo(draft.sourceName).suffix());
    std::erase(kinds, ImportKind::audio);
    return kinds;
}

} // namespace

ImportDraftPane::ImportDraftPane(ImportCoordinator& coordinator, const ImportDraft& draft,
                                 const std::vector<WorkspaceItem>& workspaces, QWidget* parent)
    : QWidget(parent)
    , coordinator_(coordinator)
    , draft_(draft)
    , workspaces_(workspaces)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    build();
}

// Takes a newer version of the draft. Ready to ready updates the review page in place; any other
// change of state, and any repeat of a state other than ready, rebuilds the body.
void ImportDraftPane::redraw(const ImportDraft& draft)
{
    const bool wasReview = draft_.state == ImportDraftState::ready;
    if (wasReview && draft.state == ImportDraftState::ready) {
        // draft_ must hold the new version before redrawReview runs, since its helpers read
        // draft_; the old version is handed over for comparison.
        const ImportDraft before = std::exchange(draft_, draft);
        redrawReview(before);
    } else {
        // The review page disappears: a title typed there is saved against the draft it showed.
        if (wasReview && commitOnClose_)
            commitTitle();
        // Assigned only after commitTitle, which needs the old draft's id, title and ready state;
        // with the new state in place it would return without saving.
        draft_ = draft;
        build();
    }
    // Each redraw arms the commit again, so a title typed from now on is saved when the page
    // changes or the pane is destroyed.
    commitOnClose_ = true;
}

// Replaces the body with one for draft_.state. Also serves the constructor, when there is no
// earlier body to remove.
void ImportDraftPane::build()
{
    if (body_) {
        // deleteLater leaves the old body alive until control returns to the event loop, so it is
        // hidden at once to keep it from showing beside the new one.
        body_->hide();
        body_->deleteLater();
    }
    // These point into the old body and must not outlive it. A null fields_ also tells typedTitle
    // that no title can be typed, which holds on every page but the review.
    reviewLayout_ = nullptr;
    header_ = contentCard_ = nullptr;
    fields_ = nullptr;
    body_ = new QWidget(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(body_);
    switch (draft_.state) {
    case ImportDraftState::uploading:
    case ImportDraftState::preparing:
        addWaiting(*layout);
        break;
    case ImportDraftState::ready:
        addReview(*layout);
        break;
    case ImportDraftState::failed:
        addFailed(*layout);
        break;
    case ImportDraftState::published:
        layout->addWidget(new VantleImportMessage(QStringLiteral("checkmark.circle"),
                                                  draft_.title + QStringLiteral(" is in Memories"), QString(), false, body_));
        break;
    case ImportDraftState::discarded:
        layout->addWidget(new VantleImportMessage(QStringLiteral("trash"), QStringLiteral("Discarded"),
                                                  QStringLiteral("This import was discarded."), false, body_));
        break;
    }
}

ImportDraftPane::~ImportDraftPane()
{
    // The child widgets still exist here, because QWidget's own destructor deletes them after this
    // body, so the title field can be read. The save is bound to the coordinator and goes on
    // without the pane.
    if (commitOnClose_)
        commitTitle();
}

std::optional<QString> ImportDraftPane::typedTitle() const
{
    return fields_ ? std::optional(fields_->title()) : std::nullopt;
}

void ImportDraftPane::addWaiting(QBoxLayout& layout)
{
    // Parented to the pane only until addWidget below moves it under body_, so the next build
    // removes it with the rest.
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("import-preparing"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new VantleKindTile(draft_.kind, 56, view), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel* title = PaletteWidgets::paragraph(QStringLiteral("import-preparing-title"), draft_.title,
                                              Fonts::named(QStringLiteral("Charter-Bold"), 19), Palette::headingInk, view);
    title->setAlignment(Qt::AlignHCenter);
    texts->addWidget(title);
    QLabel* stage = PaletteWidgets::text(QStringLiteral("import-stage"), Fonts::system(13, QFont::Medium), Palette::labelGrey, view);
    stage->setText(importStageText(draft_));
    stage->setAlignment(Qt::AlignHCenter);
    texts->addWidget(stage);
    column->addLayout(texts);
    // No progress, or less than 1, shows a spinner in place of an empty bar. Values above 100 are
    // clamped: 140 fills the bar, as 100 does.
    if (draft_.progressPct && *draft_.progressPct >= 1) {
        auto* bar = new QProgressBar(view);
        bar->setObjectName(QStringLiteral("import-progress"));
        bar->setRange(0, 100);
        bar->setValue(int(std::clamp<qint64>(*draft_.progressPct, 0, 100)));
        bar->setTextVisible(false);
        bar->setFixedWidth(280);
        // A palette holds fixed colours, so the accent is set again whenever the appearance
        // changes. With the bar as context, the connection ends when the bar is deleted.
        const auto tint = [bar] {
            QPalette colours = bar->palette();
            colours.setColor(QPalette::Highlight, Palette::accent());
            bar->setPalette(colours);
        };
        tint();
        connect(&Appearance::shared(), &Appearance::changed, bar, tint);
        column->addWidget(bar, 0, Qt::AlignHCenter);
    } else {
        column->addWidget(PaletteWidgets::spinner(Palette::secondaryText, 16, view), 0, Qt::AlignHCenter);
    }
    if (draft_.kind == ImportKind::audio) {
        QLabel* note = PaletteWidgets::paragraph(
            QStringLiteral("import-preparing-note"),
            QStringLiteral("You can close this. Keldra keeps transcribing on its servers, even if you quit, and Imports "
                           "shows it when it's ready to review."),
            Fonts::named(QStringLiteral("Charter-Roman"), 14), Palette::mutedInk, view);
        note->setAlignment(Qt::AlignHCenter);
        note->setMaximumWidth(420);
        // Centred by stretches, not by alignment: an aligned label gets its unwrapped height, which
        // cut the wrapped text after its second line.
        auto* centred = new QHBoxLayout;
        centred->addStretch(1);
        // The large factor gives the note nearly all the width, 100 parts of 102, until it reaches
        // its maximum of 420; the two stretches then share the rest equally.
        centred->addWidget(note, 100);
        centred->addStretch(1);
        column->addLayout(centred);
    }
    column->addStretch(1);
    layout.addWidget(view);
}

void ImportDraftPane::addReview(QBoxLayout& outer)
{
    // page fills in reviewLayout_ by reference, so this must come before any use of it. The
    // layout's parent widget then serves as parent for the cards.
    outer.addWidget(components::page(QStringLiteral("import-review"), this, reviewLayout_));
    QWidget* content = reviewLayout_->parentWidget();
    header_ = reviewHeader(content);
    reviewLayout_->addWidget(header_);
    if (draft_.kind == ImportKind::audio)
        addRecording(*reviewLayout_);
    contentCard_ = contentCard(content);
    reviewLayout_->addWidget(contentCard_);
    QFrame* fieldsCard = components::card(true, QString(), content);
    fields_ = new ImportMetadataFields(draft_.title, draft_.workspaceId, draft_.kind, offeredKinds(draft_), workspaces_, fieldsCard);
    connect(fields_, &ImportMetadataFields::titleCommitted, this, &ImportDraftPane::commitTitle);
    // Each choice is saved by itself; the empty arguments mean "leave as it is".
    connect(fields_, &ImportMetadataFields::kindChosen, this, [this](ImportKind kind) { save(std::nullopt, std::nullopt, kind); });
    // The outer optional is set even when the chosen workspace is empty, so save can tell "no
    // workspace" from "workspace not changed".
    connect(fields_, &ImportMetadataFields::workspaceChosen, this,
            [this](std::optional<QString> workspace) { save(std::nullopt, std::optional(std::move(workspace)), std::nullopt); });
    components::cardLayout(*fieldsCard)->addWidget(fields_);
    reviewLayout_->addWidget(fieldsCard);
    reviewLayout_->addStretch(1);
}

// Only what the new version changed is replaced; the fields, the recording and the scrolling page
// stay, and the typed title is replaced only by a new title of the draft's own.
void ImportDraftPane::redrawReview(const ImportDraft& before)
{
    // Puts the new widget in the old one's place in the layout. part refers to the member itself,
    // so the next redraw finds the live widget and not the deleted one.
    const auto replace = [this](QWidget*& part, QWidget* replacement) {
        reviewLayout_->replaceWidget(part, replacement);
        part->hide();
        part->deleteLater();
        part = replacement;
    };
    QWidget* content = reviewLayout_->parentWidget();
    replace(header_, reviewHeader(content));
    // Only the prepared content redraws the card: a detail fetched again after a save carries the
    // same content, and the card keeps its open "Original text" and its scrolling.
    const std::optional<ImportDraftDetail> detail = shownDetail();
    const std::optional<ImportContent> prepared = detail ? detail->content : std::nullopt;
    // Read before contentCard runs, which overwrites shownDetail_. While both sides are still
    // empty and the kind is unchanged, the loading card stays and the detail isn't requested
    // again.
    const std::optional<ImportContent> shown = shownDetail_ ? shownDetail_->content : std::nullopt;
    if (prepared != shown || draft_.kind != before.kind)
        replace(contentCard_, contentCard(content));
    // After commitTitle the old draft already carries the typed title, so a saved draft coming
    // back with that same title leaves the field and its cursor alone.
    if (draft_.title != before.title)
        fields_->setTitle(draft_.title);
    fields_->showChoices(draft_.workspaceId, draft_.kind);
}

QWidget* ImportDraftPane::reviewHeader(QWidget* parent) const
{
    const std::optional<double> duration = draft_.durationSeconds ? std::optional(double(*draft_.durationSeconds)) : std::nullopt;
    return components::header(draft_.kind, QStringLiteral("Ready to review"), draft_.title,
                              components::metadataLine(draft_.sourceName, draft_.byteCount, duration), parent);
}

// The backend's address of the draft's audio, asked once; only https or the loopback stand-in plays.
void ImportDraftPane::addRecording(QBoxLayout& layout)
{
    QFrame* card = components::card(false, QStringLiteral("import-review-audio"), layout.parentWidget());
    QBoxLayout* inside = components::cardLayout(*card);
    inside->addWidget(components::sectionLabel(QStringLiteral("Recording"), card));
    layout.addWidget(card);
    // A page rebuilt after leaving the review reuses the address already found, without another
    // request.
    if (audioURL_) {
        showRecording(*card, *audioURL_);
        return;
    }
    QWidget* waiting = PaletteWidgets::spinner(Palette::secondaryText, 16, card);
    inside->addWidget(waiting);
    const std::shared_ptr<APIClient> client = coordinator_.api ? coordinator_.api() : nullptr;
    if (!client)
        return;
    const QString id = draft_.id;
    // Bound to the card: the pane outlives it when the draft leaves the review page.
    detach(
        card,
        [this, client, id, card, waiting](Bound bound) -> QCoro::Task<void> {
            std::optional<ImportAudioURL> audio;
            std::exception_ptr ignored;
            auto asking = ImportAPI(*client).importAudioURL(id);
            // A failed request is kept in ignored and not thrown; audio then stays empty and so
            // does audioURL_, so a later rebuild of the page asks again.
            auto kept = keepingFailure(std::move(asking), audio, ignored);
            co_await bound(std::move(kept));
            audioURL_ = audio ? storage_transfer::transferAddress(audio->url) : std::nullopt;
            if (!audioURL_)
                co_return;
            waiting->hide();
            showRecording(*card, *audioURL_);
        },
        QStringLiteral("import audio address"));
}

void ImportDraftPane::showRecording(QFrame& card, const QUrl& address)
{
    components::cardLayout(card)->addWidget(new ImportAudioPlayer(address, coordinator_.makeAudioPlayer, &card));
}

// Returns a copy, so the result stays valid when the coordinator's details change; empty when none
// is held for this draft.
std::optional<ImportDraftDetail> ImportDraftPane::shownDetail() const
{
    const auto detail = coordinator_.details().find(draft_.id);
    return detail != coordinator_.details().end() ? std::optional(detail->second) : std::nullopt;
}

QWidget* ImportDraftPane::contentCard(QWidget* parent)
{
    QFrame* card = components::card(false, QString(), parent);
    QBoxLayout* inside = components::cardLayout(*card);
    // Recorded on every build of the card, as redrawReview compares against it to decide whether
    // the card is out of date.
    shownDetail_ = shownDetail();
    const std::optional<ImportContent> prepared = shownDetail_ ? shownDetail_->content : std::nullopt;
    if (!prepared) {
        card->setObjectName(QStringLiteral("import-review-loading"));
        inside->addWidget(PaletteWidgets::spinner(Palette::secondaryText, 16, card), 0, Qt::AlignHCenter);
        const QString id = draft_.id;
        // Captures the id and the coordinator but not the pane, so loading may finish after the
        // pane is gone. The spinner gives way to the content at the next redraw.
        detach(&coordinator_, [id, &coordinator = coordinator_](Bound) { return coordinator.loadDetail(id); },
               QStringLiteral("import detail"));
    } else if (prepared->kind == ImportContent::Kind::notes) {
        card->setObjectName(QStringLiteral("import-review-notes"));
        inside->addWidget(components::sectionLabel(QStringLiteral("Notes"), card));
        inside->addWidget(components::text(prepared->text, card));
    } else {
        card->setObjectName(QStringLiteral("import-review-transcript"));
        inside->addWidget(components::sectionLabel(QStringLiteral("Transcript \u00B7 %1 lines").arg(prepared->lines.size()), card));
        inside->addWidget(new ImportLines(prepared->lines, card));
    }
    return card;
}

void ImportDraftPane::addFailed(QBoxLayout& layout)
{
    const QString detail = draft_.error ? draft_.error->message : QStringLiteral("Something went wrong.");
    auto* message = new VantleImportMessage(QStringLiteral("exclamationmark.triangle"),
                                            QStringLiteral("Couldn't prepare ") + draft_.title, detail, false, this);
    message->setObjectName(QStringLiteral("import-failed"));
    // Only a transcript whose parsing failed can be tried again as notes; the button saves the new
    // kind, and the page changes when the updated draft arrives.
    if (draft_.error && draft_.error->category == QLatin1String("parsing") && draft_.kind == ImportKind::transcript) {
        QPushButton* asNotes = components::secondaryButton(QStringLiteral("Import as Notes"), QStringLiteral("import-as-notes"), message);
        connect(asNotes, &QPushButton::clicked, this, [this] { save(std::nullopt, std::nullopt, ImportKind::notes); });
        message->actions()->addWidget(asNotes, 0, Qt::AlignHCenter);
    }
    layout.addWidget(message);
}

// Saves the typed title if it differs from the draft's once trimmed: " Plan " over "Plan" saves
// nothing, and neither does a blank field.
void ImportDraftPane::commitTitle()
{
    const std::optional<QString> typed = typedTitle();
    if (!typed)
        return;
    const QString title = typed->trimmed();
    if (title.isEmpty() || title == draft_.title || draft_.state != ImportDraftState::ready)
        return;
    // Set before saving, so a second commit of the same text, such as the one in the destructor,
    // finds no difference and sends nothing.
    draft_.title = title;
    save(title, std::nullopt, std::nullopt);
}

// An empty argument leaves that property unchanged. Runs from the destructor too, so the task is
// bound to the coordinator and holds copies of the id and values, never the pane.
void ImportDraftPane::save(std::optional<QString> title, std::optional<std::optional<QString>> workspace,
                           std::optional<ImportKind> kind)
{
    const QString id = draft_.id;
    detach(
        &coordinator_,
        [=, &coordinator = coordinator_](Bound) { return coordinator.saveDraft(id, title, workspace, kind); },
        QStringLiteral("import save"));
}

} // namespace keldra
