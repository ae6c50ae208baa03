// The texts and lists the memory screen shows, derived on every read.

#include "memories/MemoryDetailViewModel.h"

#include "platform/DateFormatter.h"
#include "storage/MinutesTemplateFields.h"

#include <QLocale>
#include <QTimeZone>

#include <utility>

namespace keldra {

namespace {

// The summary sections the templates share, in the order the summary tab lists them.
const std::vector<std::pair<QString, QString>>& knownTemplateSections()
{
    // Built once, on the first call. A key has to match the one in templateFields exactly, case
    // included; otherwise its value is listed after the known sections, under the label
    // sectionLabel() gives.
    static const std::vector<std::pair<QString, QString>> sections{
        {QStringLiteral("updates"), QStringLiteral("Updates")},
        {QStringLiteral("blockers"), QStringLiteral("Blockers")},
        {QStringLiteral("decisions"), QStringLiteral("Decisions")},
        {QStringLiteral("keyFindings"), QStringLiteral("Key Findings")},
        {QStringLiteral("sources"), QStringLiteral("Sources")},
        {QStringLiteral("openQuestions"), QStringLiteral("Open Questions")},
        {QStringLiteral("questions"), QStringLiteral("Questions")},
        {QStringLiteral("answers"), QStringLiteral("Answers")},
        {QStringLiteral("keyTakeaways"), QStringLiteral("Key Takeaways")},
        {QStringLiteral("quotes"), QStringLiteral("Quotes")},
        {QStringLiteral("painPoints"), QStringLiteral("Pain Points")},
        {QStringLiteral("goal"), QStringLiteral("Goal")},
        {QStringLiteral("successCriteria"), QStringLiteral("Success Criteria")},
        {QStringLiteral("steps"), QStringLiteral("Steps")},
        {QStringLiteral("timeline"), QStringLiteral("Timeline")},
        {QStringLiteral("risks"), QStringLiteral("Risks")},
        {QStringLiteral("decision"), QStringLiteral("Decision")},
        {QStringLiteral("context"), QStringLiteral("Context")},
        {QStringLiteral("optionsConsidered"), QStringLiteral("Options Considered")},
        {QStringLiteral("rationale"), QStringLiteral("Rationale")},
        {QStringLiteral("tradeoffs"), QStringLiteral("Tradeoffs")},
        {QStringLiteral("ideas"), QStringLiteral("Ideas")},
        {QStringLiteral("variations"), QStringLiteral("Variations")},
        {QStringLiteral("arguments"), QStringLiteral("Arguments")},
        {QStringLiteral("stories"), QStringLiteral("Stories")},
    };
    return sections;
}

// A list is returned as it is, even when empty; a non-empty text becomes a list of one. An empty
// result makes templateSections() leave the section out.
std::vector<QString> templateItems(const TemplateFieldValue& value)
{
    if (const std::vector<QString>* items = value.items())
        return *items;
    if (const QString* text = value.text(); text && !text->isEmpty())
        return {*text};
    return {};
}

const QString untitledNote = QStringLiteral("Untitled note");

} // namespace

// A given title, such as the one flushNotes() stores after naming a note, wins over the loaded
// detail, and the detail wins over the shell. A detail with an empty title still hides the
// shell's.
QString MemoryDetailViewModel::displayTitle() const
{
    if (givenTitle_)
        return *givenTitle_;
    if (detail_)
        return detail_->title;
    return shell_.title;
}

// Takes the first date present: the detail's recording time, the shell's update time, then the
// detail's update time. Without any of them the line is empty.
QString MemoryDetailViewModel::dateLine() const
{
    std::optional<Timestamp> date = detail_ ? detail_->recordedAt : std::nullopt;
    if (!date)
        date = shell_.updatedAt;
    if (!date && detail_)
        date = detail_->updatedAt;
    if (!date)
        return {};
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QLocale locale;
    // Both instants are moved to the system zone before their days are compared. At UTC+2, 23:30
    // UTC on 3 March is already 4 March, so comparing UTC days could put "Today" on the wrong side
    // of midnight.
    const QDate day = timestamp::toQDateTime(*date).toTimeZone(zone).date();
    if (day == timestamp::toQDateTime(clock_->now()).toTimeZone(zone).date())
        return QStringLiteral("Today, ") + date_formatter::format(*date, QStringLiteral("h:mm a"), zone, locale);
    return date_formatter::format(*date, QStringLiteral("MMM d, h:mm a"), zone, locale);
}

// Minutes are not split into hours and seconds are not padded: 3725 gives "62 min 5 sec". Only a
// missing duration gives dashes; a stored 0 reads "0 min 0 sec".
QString MemoryDetailViewModel::durationText() const
{
    const std::optional<qint64> seconds =
        detail_ && detail_->durationSeconds ? detail_->durationSeconds : shell_.durationSeconds;
    if (!seconds)
        return QStringLiteral("--:--");
    return QStringLiteral("%1 min %2 sec").arg(*seconds / 60).arg(*seconds % 60);
}

// Joins title, summary, main points and notes with blank lines, leaving out empty parts. The notes
// are the local text, so edits not yet sent are copied too.
QString MemoryDetailViewModel::copyText() const
{
    QStringList sections;
    const auto add = [&sections](const QString& section) {
        if (!section.isEmpty())
            sections.append(section);
    };
    const QString title = displayTitle().trimmed();
    const bool textNote = isTextNote();
    // A text note still carrying the placeholder title, in any letter case, is copied without it.
    // Recordings keep their title whatever it is.
    if (!textNote || title.compare(untitledNote, Qt::CaseInsensitive) != 0)
        add(title);
    // For a text note the summary and main points are left out, even if the detail holds them.
    if (!textNote && detail_) {
        add(detail_->summary.text.value_or(QString()).trimmed());
        if (detail_->summary.mainPoints && !detail_->summary.mainPoints->empty()) {
            QStringList points;
            for (const QString& point : *detail_->summary.mainPoints)
                points.append(QStringLiteral("- ") + point);
            add(points.join(u'\n'));
        }
    }
    add(notes_.local.trimmed());
    return sections.join(QStringLiteral("\n\n"));
}

std::vector<MemoryDetailViewModel::TemplateSection> MemoryDetailViewModel::templateSections() const
{
    if (!detail_ || !detail_->summary.templateFields)
        return {};
    // A copy, because the known keys are erased from it below while detail_ has to stay whole.
    std::map<QString, TemplateFieldValue> remaining = *detail_->summary.templateFields;
    std::vector<TemplateSection> sections;
    const auto add = [&sections](QString label, const TemplateFieldValue& value) {
        // A section whose value yields no items is dropped together with its label.
        if (std::vector<QString> items = templateItems(value); !items.empty())
            sections.push_back({std::move(label), std::move(items)});
    };
    for (const auto& [key, label] : knownTemplateSections()) {
        if (const auto found = remaining.find(key); found != remaining.end()) {
            add(label, found->second);
            // Erased only after add() has read the value through the iterator. What is left in the
            // map is exactly what the second loop lists, so no key appears twice.
            remaining.erase(found);
        }
    }
    // The map keeps the other keys in ascending order.
    for (const auto& [key, value] : remaining)
        add(sectionLabel(key), value);
    return sections;
}

std::vector<QString> MemoryDetailViewModel::relatedTopics() const
{
    if (!detail_ || !detail_->relatedTopics)
        return {};
    return *detail_->relatedTopics;
}

// Zero stands both for a counted zero and for a detail, transcript or count that is absent.
qint64 MemoryDetailViewModel::wordCount() const
{
    if (!detail_ || !detail_->transcript || !detail_->transcript->wordCount)
        return 0;
    return *detail_->transcript->wordCount;
}

} // namespace keldra
