/*
 * Builds one column of labels, boxes and buttons from a pattern's detail, once, in the
 * constructor. The detail isn't kept, so changed data needs a new view; after construction,
 * setBusy is what alters the widgets, and it touches just the revision choices. The helpers append
 * to the column they are given, so the order of calls is the order on screen. Clicks leave by two
 * routes: a revision choice goes to the model as a review, and a Thread link goes to the
 * onOpenThread_ callback.
 */
#include "profile/views/SuccessPatternEvidenceView.h"

#include "core/Timestamp.h"
#include "platform/DateFormatter.h"
#include "profile/SuccessPatternsViewModel.h"
#include "profile/views/SuccessPatternText.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace text = success_pattern_text;

namespace {

const QString evidenceSeparator = QStringLiteral(" · ");

void addEvidenceHeading(QVBoxLayout& column, const QString& title, QWidget* parent)
{
    column.addSpacing(4);
    column.addWidget(text::line(QStringLiteral("success-pattern-evidence-heading"), title,
                                Fonts::system(13, QFont::DemiBold), &Palette::ink, parent));
}

// Internet date-times only, with or without fractional seconds: a bare date is no instant.
std::optional<Timestamp> readEvidenceDate(const QString& text)
{
    // Text that neither call can read gives an empty result, and sourceLine then leaves the date
    // out while keeping the other particulars.
    if (auto withFraction = timestamp::parseInternetDateTime(text, true))
        return withFraction;
    return timestamp::parseInternetDateTime(text, false);
}

} // namespace

SuccessPatternEvidenceView::SuccessPatternEvidenceView(const SuccessPatternDetail& detail,
                                                       SuccessPatternsViewModel& model, QString patternId,
                                                       OpenThread onOpenThread, QWidget* parent)
    : QWidget(parent), model_(&model), patternId_(std::move(patternId)), onOpenThread_(std::move(onOpenThread))
{
    setObjectName(QStringLiteral("success-pattern-evidence"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (detail.pending)
        addRevision(*column, *detail.pending);
    if (detail.summary.refined)
        column->addWidget(text::line(QStringLiteral("success-pattern-reading"),
                                     QStringLiteral("Keldra's reading of the evidence: ") + detail.interpretation.statement,
                                     Fonts::system(12), &Palette::faintInk, this));
    // Just the exact stance "conflicts" counts as a conflict; any other value, an unfamiliar one
    // included, is listed as observed. With the stances supports, conflicts, supports, the first
    // heading gets observations one and three and the second heading gets observation two, each
    // group in its original order.
    const auto conflicts = [](const SuccessPatternObservation& o) { return o.stance == QLatin1String("conflicts"); };
    const std::vector<SuccessPatternObservation>& observations = detail.interpretation.observations;
    addEvidenceHeading(*column, QStringLiteral("What Keldra observed"), this);
    for (const SuccessPatternObservation& observation : observations)
        if (!conflicts(observation))
            addObservation(*column, observation);
    // This heading appears only when a conflict exists, unlike "What Keldra observed" and "Work it
    // informed", which are added even for empty lists.
    if (std::any_of(observations.begin(), observations.end(), conflicts)) {
        addEvidenceHeading(*column, QStringLiteral("Where it went differently"), this);
        for (const SuccessPatternObservation& observation : observations)
            if (conflicts(observation))
                addObservation(*column, observation);
    }
    addEvidenceHeading(*column, QStringLiteral("Work it informed"), this);
    for (const SuccessPatternApplication& application : detail.applications)
        addApplication(*column, application);
    if (detail.applications.empty())
        column->addWidget(text::line(QStringLiteral("success-pattern-unused"), QStringLiteral("Not used in your work yet."),
                                     Fonts::system(13), &Palette::faintInk, this));
    // Must follow addRevision, which creates the widget that setBusy disables; a view built while
    // a review is already running then starts with its choices disabled. It reads the member
    // patternId_ because the parameter was moved from in the initializer list.
    setBusy(model.busy().contains(patternId_));
}

void SuccessPatternEvidenceView::setBusy(bool busy)
{
    // Stays null when the detail had no pending revision, and the call then does nothing.
    // Disabling the container disables both buttons in it.
    if (revisionChoices_)
        revisionChoices_->setEnabled(!busy);
}

QString SuccessPatternEvidenceView::startTime(qint64 startMs)
{
    // Integer division drops the part of a second, and minutes never roll over into hours. For
    // 3725999 ms, minutes is 62 and seconds is 3725 - 3720 = 5, which gives "62:05".
    const qint64 minutes = startMs / 60000;
    const qint64 seconds = startMs / 1000 - 60 * minutes;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString SuccessPatternEvidenceView::sourceLine(const SuccessPatternSource& source, const QTimeZone& zone,
                                               const QLocale& locale)
{
    // Parts are joined by a space and particulars by a middle dot, and absent fields leave no
    // stray separators. The quote "Ship it" from the speaker "Guest" at 125000 ms reads “Ship it”
    // (Guest · 2:05). An available source with no quote and no particulars gives an empty string.
    QStringList parts;
    if (source.quote && !source.quote->isEmpty())
        parts << QStringLiteral("\u201C") + *source.quote + QStringLiteral("\u201D");
    QStringList particulars;
    if (source.speaker)
        particulars << *source.speaker;
    if (source.startMs)
        particulars << startTime(*source.startMs);
    if (source.occurredAt)
        if (const std::optional<Timestamp> when = readEvidenceDate(*source.occurredAt))
            particulars << date_formatter::abbreviatedDate(*when, zone, locale);
    if (!particulars.isEmpty())
        parts << QStringLiteral("(") + particulars.join(evidenceSeparator) + QStringLiteral(")");
    // Anything but the exact value "available" counts as unreachable. The note carries its own
    // leading dot because the parts are joined by a plain space.
    if (source.availability != QLatin1String("available"))
        parts << QStringLiteral("· source no longer available");
    return parts.join(u' ');
}

void SuccessPatternEvidenceView::addRevision(QVBoxLayout& column, const SuccessPatternPendingRevision& pending)
{
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    block->addWidget(text::line(QStringLiteral("success-pattern-revision-title"), QStringLiteral("Proposed revision"),
                                Fonts::system(11, QFont::DemiBold), &Palette::accent, this));
    block->addWidget(text::line(QStringLiteral("success-pattern-revision"), pending.statement,
                                Fonts::system(14, QFont::Medium), &Palette::ink, this));
    if (!pending.reason.isEmpty())
        block->addWidget(text::line(QStringLiteral("success-pattern-revision-reason"), pending.reason, Fonts::system(13),
                                    &Palette::mutedInk, this));
    block->addWidget(text::line(QString(), QStringLiteral("Your current version stays until you choose."),
                                Fonts::system(12), &Palette::faintInk, this));
    // Both buttons share this one container so that setBusy can switch them together through a
    // single pointer.
    revisionChoices_ = new QWidget(this);
    auto* row = new QHBoxLayout(revisionChoices_);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton* accept = text::control(QStringLiteral("success-pattern-use-revision"), QStringLiteral("Use the revision"),
                                        text::ButtonStyle::prominent, revisionChoices_);
    QPushButton* reject = text::control(QStringLiteral("success-pattern-keep-current"), QStringLiteral("Keep current"),
                                        text::ButtonStyle::bordered, revisionChoices_);
    // Returns a click handler for one kind of review. The kind is captured by value because the
    // parameter is gone by the time of the click. The model is checked at the click, since the
    // QPointer turns null if the model is destroyed before this view.
    const auto choose = [this](SuccessPatternReview::Kind kind) {
        return [this, kind] {
            if (model_)
                model_->startReview(patternId_, {kind});
        };
    };
    connect(accept, &QPushButton::clicked, this, choose(SuccessPatternReview::Kind::acceptRevision));
    connect(reject, &QPushButton::clicked, this, choose(SuccessPatternReview::Kind::rejectRevision));
    row->addWidget(accept);
    row->addWidget(reject);
    row->addStretch();
    block->addWidget(revisionChoices_);
    column.addLayout(block);
}

void SuccessPatternEvidenceView::addObservation(QVBoxLayout& column, const SuccessPatternObservation& observation)
{
    auto* box = new RoundedFill(10, [] { return QColor(Qt::transparent); }, this);
    box->setObjectName(QStringLiteral("success-pattern-observation"));
    box->setStroke([] { return Palette::paleBorder(); });
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(4);
    // Without a subject the link shows fallback text in a faint colour and is disabled, so a
    // user's click can't reach the handler connected below.
    const bool known = observation.threadSubject.has_value();
    QPushButton* thread = PaletteWidgets::link(QStringLiteral("success-pattern-observation-thread"),
                                     known ? *observation.threadSubject
                                           : QStringLiteral("A Thread that is no longer available"),
                                     Fonts::system(13, QFont::Medium),
                                     known ? &Palette::accent : &Palette::faintInk, box);
    thread->setEnabled(known);
    // The id is copied into the handler because the observation belongs to the caller's detail,
    // which need not outlive the constructor.
    connect(thread, &QPushButton::clicked, this, [this, id = observation.threadId] { onOpenThread_(id); });
    stack->addWidget(thread);
    stack->addWidget(text::line(QString(), observation.approach, Fonts::system(13), &Palette::ink, box));
    stack->addWidget(text::line(QString(), QStringLiteral("Then: ") + observation.development, Fonts::system(13),
                                &Palette::mutedInk, box));
    for (const SuccessPatternSource& source : observation.sources) {
        auto* row = new QVBoxLayout;
        row->setSpacing(2);
        if (source.label) {
            QLabel* label = text::line(QStringLiteral("success-pattern-source-label"), *source.label,
                                       Fonts::system(11, QFont::DemiBold), &Palette::accent, box);
            // Assistive technology reads "From you: " before the label, which sighted users tell
            // apart by its colour and weight.
            label->setAccessibleName(QStringLiteral("From you: ") + *source.label);
            row->addWidget(label);
        }
        // Chooses the colour only; sourceLine makes the same test itself to add the note in words.
        const bool available = source.availability == QLatin1String("available");
        // The system time zone and default locale are supplied here, so sourceLine depends on its
        // arguments alone. The zone can change the date shown: 23:30 UTC already falls on the next
        // day two hours further east.
        row->addWidget(text::line(QStringLiteral("success-pattern-source"),
                                  sourceLine(source, QTimeZone::systemTimeZone(), QLocale()), Fonts::system(12),
                                  available ? &Palette::mutedInk : &Palette::faintestInk, box));
        stack->addLayout(row);
    }
    column.addWidget(box);
}

void SuccessPatternEvidenceView::addApplication(QVBoxLayout& column, const SuccessPatternApplication& application)
{
    auto* row = new QVBoxLayout;
    row->setSpacing(2);
    row->addWidget(text::line(QStringLiteral("success-pattern-application"),
                              application.workLabel() + QStringLiteral(": ") + application.explanation,
                              Fonts::system(13), &Palette::ink, this));
    // Work without a Thread id keeps its text line and gets no link. As with observations, the
    // handler holds its own copy of the id.
    if (const std::optional<QString>& threadId = application.threadId) {
        QPushButton* open = PaletteWidgets::link(QStringLiteral("success-pattern-application-thread"), QStringLiteral("Open Thread"),
                                       Fonts::system(12, QFont::Medium), &Palette::accent, this);
        connect(open, &QPushButton::clicked, this, [this, id = *threadId] { onOpenThread_(id); });
        row->addWidget(open);
    }
    column.addLayout(row);
}

} // namespace keldra
