/*
 * Draws one success pattern as a card with its statement, review buttons, an editor for rewording
 * it and evidence that folds open. build makes the fixed widgets once; refresh then sets their
 * text and visibility from the summary, the refining flag and the model's state for this pattern.
 * Clicks start work on the model and do not wait for it, except that saving an edit waits in order
 * to close the editor. Results return through patternChanged, which leads to refresh again.
 */
#include "profile/views/SuccessPatternCardView.h"

#include "core/Detached.h"
#include "profile/SuccessPatternsViewModel.h"
#include "profile/views/SuccessPatternEvidenceView.h"
#include "profile/views/SuccessPatternText.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PlainButton.h"
#include "ui/Symbols.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace text = success_pattern_text;

namespace {

// A field that grows downward as lines are added, its accessible name its placeholder.
QPlainTextEdit* growingPatternField(const QString& objectName, const QString& placeholder, QWidget* parent)
{
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(Fonts::system(13));
    // Tab moves on to the next control instead of typing a tab character.
    field->setTabChangesFocus(true);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Height is lines times line spacing plus both document margins and 4 pixels: 3 lines of 16
    // with a margin of 4 give 48 + 8 + 4 = 60. An empty field still gets one line.
    const auto fit = [field] {
        const int lines = std::max(1, field->document()->lineCount());
        const int lineHeight = field->fontMetrics().lineSpacing();
        field->setFixedHeight(lines * lineHeight + 2 * int(field->document()->documentMargin()) + 4);
    };
    QObject::connect(field, &QPlainTextEdit::textChanged, field, fit);
    // No text has changed yet, so the starting height has to be set by hand.
    fit();
    return field;
}

// Text made of spaces or line breaks alone comes out empty, which is what keeps Save disabled for
// it.
QString trimmedPatternText(const QPlainTextEdit& field)
{
    return field.toPlainText().trimmed();
}

} // namespace

SuccessPatternCardView::SuccessPatternCardView(SuccessPatternSummary summary, SuccessPatternsViewModel& model,
                                               OpenThread onOpenThread, QWidget* parent)
    : RoundedFill(16, [] { return Palette::cardBackground(); }, parent)
    , summary_(std::move(summary))
    , model_(&model)
    , onOpenThread_(std::move(onOpenThread))
{
    setObjectName(QStringLiteral("success-pattern-card"));
    setStroke([] { return Palette::paleBorder(); });
    // The widgets must exist before refresh can run, so build comes ahead of the connections and
    // the first refresh.
    build();
    // The model signals for its other patterns too, so this card picks out its own id.
    connect(&model, &SuccessPatternsViewModel::patternChanged, this, [this](const QString& changed) {
        if (changed == id())
            refresh();
    });
    // The chevron is a picture in the accent colour.
    connect(&Appearance::shared(), &Appearance::changed, this, &SuccessPatternCardView::refresh);
    refresh();
}

// Can be called while the editor is open: refresh does not write to the text fields, so typed
// words survive a new summary.
void SuccessPatternCardView::setSummary(SuccessPatternSummary summary)
{
    if (summary == summary_)
        return;
    summary_ = std::move(summary);
    refresh();
}

// Joins the parts that apply. An active, refined pattern with 1 supporting and 2 conflicting
// matters and enough evidence reads "Guiding your agent · in your words · seen in 1 matter · 2
// went differently".
QString SuccessPatternCardView::statusLine(const SuccessPatternSummary& summary)
{
    QStringList parts;
    switch (summary.lifecycle) {
    case SuccessPatternLifecycle::proposed:
        parts << QStringLiteral("Proposed by Keldra");
        break;
    case SuccessPatternLifecycle::active:
        parts << QStringLiteral("Guiding your agent");
        break;
    case SuccessPatternLifecycle::dismissed:
        parts << QStringLiteral("Dismissed");
        break;
    }
    if (summary.refined)
        parts << QStringLiteral("in your words");
    parts << QStringLiteral("seen in %1 %2")
                 .arg(summary.supportingMatters)
                 .arg(summary.supportingMatters == 1 ? QStringLiteral("matter") : QStringLiteral("matters"));
    if (summary.conflictingMatters > 0)
        parts << QStringLiteral("%1 went differently").arg(summary.conflictingMatters);
    if (!summary.supported)
        parts << QStringLiteral("not enough evidence is still available, so your agent is not using it");
    return parts.join(QStringLiteral(" · "));
}

// Creates the parts for every state, with the state-dependent ones shown or hidden later by
// refresh. The evidence view is the exception, made on demand in refreshEvidence.
void SuccessPatternCardView::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    statement_ = text::line(QStringLiteral("success-pattern-statement"), QString(),
                            Fonts::named(QStringLiteral("Charter-Bold"), 15), &Palette::ink, this);
    applicability_ = text::line(QStringLiteral("success-pattern-applicability"), QString(), Fonts::system(13),
                                &Palette::mutedInk, this);
    status_ = text::line(QStringLiteral("success-pattern-status"), QString(), Fonts::system(12), &Palette::faintInk, this);
    revisionNotice_ = text::line(QStringLiteral("success-pattern-revision-notice"),
                                 QStringLiteral("Newer evidence suggests a revision. Review it in the evidence."),
                                 Fonts::system(12, QFont::Medium), &Palette::accent, this);
    message_ = text::line(QStringLiteral("success-pattern-message"), QString(), Fonts::system(13), &Palette::greenInk, this);
    failure_ = text::line(QStringLiteral("success-pattern-failure"), QString(), Fonts::system(13), &text::failure, this);
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget* widget : {static_cast<QWidget*>(statement_), static_cast<QWidget*>(applicability_),
                            static_cast<QWidget*>(status_), static_cast<QWidget*>(revisionNotice_),
                            static_cast<QWidget*>(message_), static_cast<QWidget*>(failure_)})
        column->addWidget(widget);

    controls_ = new QWidget(this);
    auto* controls = new QHBoxLayout(controls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    keep_ = text::control(QStringLiteral("success-pattern-keep"), QStringLiteral("Keep"), text::ButtonStyle::prominent,
                          controls_);
    refine_ = text::control(QStringLiteral("success-pattern-refine"), QStringLiteral("Refine"),
                            text::ButtonStyle::bordered, controls_);
    dismiss_ = text::control(QStringLiteral("success-pattern-dismiss"), QStringLiteral("Dismiss"),
                             text::ButtonStyle::borderless, controls_);
    for (QPushButton* button : {keep_, refine_, dismiss_})
        controls->addWidget(button);
    controls->addStretch();
    column->addWidget(controls_);
    // The handlers ask for the id when clicked and ignore the outcome; the busy mark, confirmation
    // or failure arrives through patternChanged.
    connect(keep_, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->startReview(id(), {SuccessPatternReview::Kind::keep});
    });
    connect(dismiss_, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->startReview(id(), {SuccessPatternReview::Kind::dismiss});
    });
    connect(refine_, &QPushButton::clicked, this, &SuccessPatternCardView::startRefining);

    editor_ = new QWidget(this);
    auto* editor = new QVBoxLayout(editor_);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(8);
    statementField_ = growingPatternField(QStringLiteral("success-pattern-edit-statement"),
                                          QStringLiteral("How your agent should approach it"), editor_);
    applicabilityField_ = growingPatternField(QStringLiteral("success-pattern-edit-applicability"),
                                              QStringLiteral("When it applies (optional)"), editor_);
    editorNote_ = text::line(QString(), QStringLiteral("Your version guides your agent. The evidence stays as it was observed."),
                             Fonts::system(12), &Palette::faintInk, editor_);
    auto* editorButtons = new QHBoxLayout;
    save_ = text::control(QStringLiteral("success-pattern-save"), QStringLiteral("Save"), text::ButtonStyle::prominent,
                          editor_);
    cancel_ = text::control(QStringLiteral("success-pattern-cancel"), QStringLiteral("Cancel"),
                            text::ButtonStyle::borderless, editor_);
    editorButtons->addWidget(save_);
    editorButtons->addWidget(cancel_);
    editorButtons->addStretch();
    editor->addWidget(statementField_);
    editor->addWidget(applicabilityField_);
    editor->addWidget(editorNote_);
    editor->addLayout(editorButtons);
    column->addWidget(editor_);
    // Each edit runs refresh so that Save follows the text. This cannot loop, since refresh leaves
    // the fields alone.
    connect(statementField_, &QPlainTextEdit::textChanged, this, &SuccessPatternCardView::refresh);
    connect(save_, &QPushButton::clicked, this, &SuccessPatternCardView::save);
    // The typed text is left in the hidden fields; startRefining overwrites it the next time.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        refining_ = false;
        refresh();
    });

    evidenceButton_ = new PlainButton(this);
    evidenceButton_->setObjectName(QStringLiteral("success-pattern-evidence-toggle"));
    evidenceButton_->setCursor(Qt::PointingHandCursor);
    auto* toggleLabel = new QWidget;
    auto* toggleRow = new QHBoxLayout(toggleLabel);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(4);
    evidenceTitle_ = text::line(QString(), QString(), Fonts::system(13, QFont::Medium), &Palette::accent, toggleLabel);
    evidenceTitle_->setWordWrap(false);
    // Inside a button a label would take the button's text role.
    evidenceTitle_->setForegroundRole(QPalette::WindowText);
    evidenceChevron_ = new QLabel(toggleLabel);
    toggleRow->addWidget(evidenceTitle_);
    toggleRow->addWidget(evidenceChevron_);
    evidenceButton_->setContent(toggleLabel);
    column->addWidget(evidenceButton_, 0, Qt::AlignLeft);
    connect(evidenceButton_, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->startToggleExpanded(id());
    });

    // Last in the column, so evidence opens below the toggle. It stays empty until a detail is
    // there to show.
    evidenceSlot_ = new QVBoxLayout;
    evidenceSlot_->setContentsMargins(0, 4, 0, 0);
    column->addLayout(evidenceSlot_);
}

// Safe to repeat at any time, as it derives what it sets from current state and keeps no record of
// what changed. Without a model it leaves the card as it is.
void SuccessPatternCardView::refresh()
{
    if (!model_)
        return;
    const SuccessPatternsViewModel& model = *model_;
    const bool busy = model.busy().contains(id());
    statement_->setText(summary_.statement);
    applicability_->setText(summary_.applicability);
    applicability_->setVisible(!summary_.applicability.isEmpty());
    status_->setText(statusLine(summary_));
    revisionNotice_->setVisible(summary_.hasPendingRevision);
    // Message and failure are looked up separately, and an absent entry both hides its line and
    // empties the old text.
    const auto message = model.messages().find(id());
    message_->setVisible(message != model.messages().end());
    message_->setText(message != model.messages().end() ? message->second : QString());
    const auto failure = model.failures().find(id());
    failure_->setVisible(failure != model.failures().end());
    failure_->setText(failure != model.failures().end() ? failure->second : QString());

    editor_->setVisible(refining_);
    // The row gives way to the editor while refining and is gone for a dismissed pattern. An
    // active one keeps Refine and Dismiss, because Keep is for proposed patterns.
    controls_->setVisible(!refining_ && summary_.lifecycle != SuccessPatternLifecycle::dismissed);
    controls_->setEnabled(!busy);
    keep_->setVisible(summary_.lifecycle == SuccessPatternLifecycle::proposed);
    // The applicability may be blank, the statement may not; this matches the model, which ignores
    // a blank refinement.
    save_->setEnabled(!busy && !trimmedPatternText(*statementField_).isEmpty());

    const bool expanded = model.expanded().contains(id());
    const QString title = expanded ? QStringLiteral("Hide evidence") : QStringLiteral("Show evidence");
    // Qt takes a button's accessible name from its own text, so that is kept equal to the label
    // inside it.
    evidenceButton_->setText(title);
    evidenceTitle_->setText(title);
    setEvidenceOpen(expanded);
    // One symbol serves both states, turned by 90 degrees when open. The device pixel ratio is
    // passed along so the picture suits the screen.
    evidenceChevron_->setPixmap(Symbols::turnedPixmap(QStringLiteral("chevron.right"), 11, Palette::accent(),
                                                      expanded ? 90 : 0, devicePixelRatioF()));
    refreshEvidence();
}

// Assistive tools read the toggle as expanded or collapsed, with that word as its value.
void SuccessPatternCardView::setEvidenceOpen(bool open)
{
    // A property never set reads as false, so the first refresh of a closed card counts as no
    // change and sends no event.
    const bool changed = evidenceButton_->property("open").toBool() != open;
    evidenceButton_->setProperty("open", open);
    evidenceButton_->setProperty("value", open ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    if (!changed)
        return;
    // In a state change event the flags mark which states have changed, not their new values. Both
    // are set because expanded and collapsed flip together.
    QAccessible::State states;
    states.expanded = true;
    states.collapsed = true;
    QAccessibleStateChangeEvent event(evidenceButton_, states);
    QAccessible::updateAccessibility(&event);
}

// Relies on refresh having checked model_, which is used here without a test.
void SuccessPatternCardView::refreshEvidence()
{
    const SuccessPatternsViewModel& model = *model_;
    const auto detail = model.details().find(id());
    // Stays empty for a closed pattern and for an open one whose detail has not arrived; either
    // way no evidence view is wanted.
    std::optional<SuccessPatternDetail> shown;
    if (model.expanded().contains(id()) && detail != model.details().end())
        shown = detail->second;
    // Comparing by value keeps the existing view through refreshes that bring no new detail, such
    // as those made while typing.
    if (shown != shownDetail_) {
        // The evidence's own revision buttons may be what led here: the old one goes once its
        // click is over.
        if (evidence_)
            evidence_->deleteLater();
        // Cleared at once, so the busy update below does not reach a view that is waiting to be
        // deleted.
        evidence_ = nullptr;
        // Stored before the new view is made, since the view is given the member and not the
        // local, which has been moved from.
        shownDetail_ = std::move(shown);
        if (shownDetail_) {
            evidence_ = new SuccessPatternEvidenceView(*shownDetail_, *model_, id(), onOpenThread_, this);
            evidenceSlot_->addWidget(evidence_);
        }
    }
    // Done outside the rebuild, because the busy mark can change while the detail stays the same.
    if (evidence_)
        evidence_->setBusy(model.busy().contains(id()));
}

// Starts from the summary's current wording, discarding what an earlier cancelled edit left in the
// fields.
void SuccessPatternCardView::startRefining()
{
    statementField_->setPlainText(summary_.statement);
    applicabilityField_->setPlainText(summary_.applicability);
    refining_ = true;
    refresh();
    // Comes last, when refresh has already shown the editor that the field sits in.
    statementField_->setFocus();
}

void SuccessPatternCardView::save()
{
    // The fields are read at the click, so typing during the request does not alter what is sent.
    const SuccessPatternReview action =
        SuccessPatternReview::refine(trimmedPatternText(*statementField_), trimmedPatternText(*applicabilityField_));
    if (!model_)
        return;
    // Awaits review itself instead of calling startReview, because the editor may close only once
    // the outcome is known.
    detach(this, [this, action](Bound bound) -> QCoro::Task<void> {
        auto reviewing = model_->review(id(), action);
        co_await bound(std::move(reviewing));
        // The model may have gone during the wait, so it is tested again. review clears the old
        // failure when it begins, so one found here belongs to this attempt or a later request;
        // the editor then stays open with the typed text, after a conflict too.
        if (model_ && !model_->failures().contains(id())) {
            refining_ = false;
            refresh();
        }
    }, QStringLiteral("SuccessPatterns"));
}

} // namespace keldra
