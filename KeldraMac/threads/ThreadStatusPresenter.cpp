/*
 * Maps a status reply and the timeline entries onto texts ready to show. The server's state is
 * first reduced to a Kind, which picks the label and decides whether a next step may appear. Cited
 * node ids become links by matching them against the entries. A dismissed status is still filled
 * in completely; the flag shortens only the spoken text here.
 */
#include "threads/ThreadStatusPresenter.h"

#include "api/models/APIThreadStatus.h"
#include "platform/DateFormatter.h"

#include <QSet>
#include <QStringList>

namespace keldra {

namespace {

using Kind = ThreadStatusPresenter::Kind;
using State = APIThreadStatus::State::Kind;

// Both unclear and unknown leave the switch and end as Kind::unclear, which also suppresses the
// next step in present. As there is no default label, compilers that warn about unhandled
// enumerators can point here when a state is added.
Kind kindOf(State state)
{
    switch (state) {
    case State::readyForUser:
        return Kind::readyForUser;
    case State::waiting:
        return Kind::waiting;
    case State::unfolding:
        return Kind::unfolding;
    case State::resolved:
        return Kind::resolved;
    case State::unclear:
    case State::unknown:
        break;
    }
    return Kind::unclear;
}

QString labelOf(Kind kind)
{
    switch (kind) {
    case Kind::readyForUser:
        return QStringLiteral("Your move");
    case Kind::waiting:
        return QStringLiteral("Waiting");
    case Kind::unfolding:
        return QStringLiteral("Still unfolding");
    case Kind::resolved:
        return QStringLiteral("Resolved");
    case Kind::unclear:
        break;
    }
    return QStringLiteral("Unclear");
}

QString actorLabel(APIThreadStatus::Actor actor)
{
    switch (actor) {
    case APIThreadStatus::Actor::user:
        return QStringLiteral("You");
    case APIThreadStatus::Actor::other:
        return QStringLiteral("Someone else");
    case APIThreadStatus::Actor::externalEvent:
        break;
    }
    return QStringLiteral("An outside event");
}

QString sourceWord(const APIThreadNodeMetadata& metadata)
{
    switch (metadata.kind()) {
    case APIThreadNodeMetadata::Kind::email: {
        // email() is dereferenced without a test because kind() has just answered email. A missing
        // or empty subject gives the plain word instead.
        const std::optional<QString>& subject = metadata.email()->subject;
        return subject && !subject->isEmpty() ? *subject : QStringLiteral("Email");
    }
    case APIThreadNodeMetadata::Kind::transcript:
        return QStringLiteral("Recording");
    case APIThreadNodeMetadata::Kind::generic:
        break;
    }
    return QStringLiteral("Source");
}

QString evidenceLabel(const ThreadTimelineBuilder::Entry& entry, const ThreadTrackCalendar& calendar)
{
    // An undated entry keeps the bare source text, for example "Recording", without a trailing
    // separator.
    QString label = sourceWord(entry.metadata);
    if (entry.date)
        label += QStringLiteral(" \u00B7 ") + date_formatter::abbreviatedDate(*entry.date, calendar.zone, calendar.locale);
    return label;
}

} // namespace

ThreadStatusPresenter::Presentation ThreadStatusPresenter::present(const APIThreadStatus& status,
    const std::vector<ThreadTimelineBuilder::Entry>& entries, const ThreadTrackCalendar& calendar)
{
    Presentation presentation;
    presentation.kind = kindOf(status.state.kind());
    presentation.label = labelOf(presentation.kind);
    presentation.headline = status.headline;
    presentation.explanation = status.explanation;
    // An unclear reading offers no next step, whatever the server guessed.
    if (presentation.kind != Kind::unclear && status.likelyNextStep)
        presentation.nextStep = NextStep{status.likelyNextStep->text, actorLabel(status.likelyNextStep->actor)};
    if (status.asOf)
        presentation.asOfText = QStringLiteral("As of ")
            + date_formatter::abbreviatedDate(*status.asOf, calendar.zone, calendar.locale);
    presentation.evidence = evidenceLinks(status, entries, calendar);
    presentation.isDismissed = status.dismissed;
    return presentation;
}

std::vector<ThreadStatusPresenter::EvidenceLink> ThreadStatusPresenter::evidenceLinks(const APIThreadStatus& status,
    const std::vector<ThreadTimelineBuilder::Entry>& entries, const ThreadTrackCalendar& calendar)
{
    // One set serves all references, so a node cited by two of them still leads to a single match
    // per entry.
    QSet<QString> cited;
    for (const APIThreadStatus::EvidenceRef& reference : status.evidence) {
        for (const QString& nodeId : reference.nodeIds)
            cited.insert(nodeId);
    }
    std::vector<EvidenceLink> links;
    if (cited.isEmpty())
        return links;
    // Walking the entries rather than the set gives timeline order, as a QSet has no order of its
    // own. A cited id without an entry yields no link.
    for (const ThreadTimelineBuilder::Entry& entry : entries) {
        if (cited.contains(entry.id))
            links.push_back(EvidenceLink{entry.id, evidenceLabel(entry, calendar)});
    }
    return links;
}

QString ThreadStatusPresenter::Presentation::accessibilityText() const
{
    // The other fields may be filled in on a dismissed card, so this return has to come first to
    // keep them out of the spoken text.
    if (isDismissed)
        return QStringLiteral("Next steps, status hidden");
    QStringList parts{QStringLiteral("Next steps, Keldra's interpretation"), label, headline, explanation};
    if (nextStep)
        parts << QStringLiteral("Likely next step, ") + nextStep->actorLabel + QStringLiteral(": ") + nextStep->text;
    if (asOfText)
        parts << *asOfText;
    // With label "Waiting", headline H, explanation E and no optional parts, the result is "Next
    // steps, Keldra's interpretation. Waiting. H. E".
    return parts.join(QStringLiteral(". "));
}

} // namespace keldra
