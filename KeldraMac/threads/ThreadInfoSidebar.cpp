/*
 * Gathers what the sidebar shows from two places in the Thread's model: the last response gives
 * participants, sources and the creation date, and the evidence state gives the latest date.
 * Address lines are split into parts, trimmed, lower-cased and deduplicated on the way. Separate
 * helpers turn one address into an avatar colour, a text into initials, and one source into a
 * Gmail link or a memory tab, each giving nothing when the source is of another kind.
 */
#include "threads/ThreadInfoSidebar.h"

#include "core/Graphemes.h"
#include "threads/ThreadTitleRowState.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>

namespace keldra {

namespace {

constexpr char gmailConversationPrefix[] = "https://mail.google.com/mail/u/0/#all/";

constexpr std::array<QRgb, 8> avatarColors{
    qRgb(82, 121, 111), qRgb(184, 85, 32), qRgb(45, 106, 79), qRgb(71, 85, 105),
    qRgb(13, 148, 136), qRgb(217, 119, 6), qRgb(120, 113, 108), qRgb(37, 99, 235),
};

// Moves both ends inwards past blanks; text made only of blanks leaves start equal to end and
// gives an empty string. Line breaks are kept.
QString trimmedOfSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}

// One comma-separated part of an address line: "Name <address>" or a bare address.
ThreadInfoSidebar::Participant participantOf(const QString& part)
{
    // For "Ann <A@B>" open is 4 and close is 8, so the name is "Ann" and the three characters from
    // 5 on give "a@b".
    const qsizetype open = part.indexOf(u'<');
    const qsizetype close = part.indexOf(u'>');
    if (open >= 0 && close > open) {
        QString name = trimmedOfSpacesAndTabs(QStringView(part).first(open));
        return {name.isEmpty() ? std::nullopt : std::optional<QString>(std::move(name)),
                part.mid(open + 1, close - open - 1).toLower()};
    }
    // Also a part whose ">" comes before its "<": read as a bare address.
    return {std::nullopt, part.toLower()};
}

QStringList wordsOf(const QString& text)
{
    QStringList words;
    QString word;
    // Goes by code points, not UTF-16 units, so a letter outside the basic plane is tested and
    // kept whole. "ann-marie lee" gives "ann", "marie" and "lee".
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            // The exchange hands over the finished word and leaves an empty one to collect the
            // next.
            words.push_back(std::exchange(word, QString()));
        }
    }
    if (!word.isEmpty())
        words.push_back(word);
    return words;
}

} // namespace

std::optional<Timestamp> ThreadInfoSidebar::latestDate(const ThreadDetailViewModel::EvidenceState& evidence)
{
    const ThreadTimelineBuilder::Timeline* timeline = evidence.loaded();
    if (!timeline)
        return std::nullopt;
    std::optional<Timestamp> latest;
    for (const ThreadTimelineBuilder::Entry& entry : timeline->entries) {
        // Entries without a date are passed over, and no order of the entries is relied on.
        if (entry.date && (!latest || *entry.date > *latest))
            latest = entry.date;
    }
    return latest;
}

ThreadInfoSidebar ThreadInfoSidebar::of(const ThreadDetailViewModel& model)
{
    ThreadInfoSidebar sidebar;
    // Before the first response the lists stay empty and createdAt stays unset; the latest date
    // below does not depend on this branch.
    if (const auto& detail = model.lastResponse()) {
        sidebar.participants = participantsIn(detail->nodes);
        sidebar.sources = ThreadTimelineBuilder::sources(detail->nodes, detail->timeline);
        sidebar.createdAt = detail->createdAt;
    }
    sidebar.latest = latestDate(model.evidenceState());
    return sidebar;
}

qsizetype ThreadInfoSidebar::countOf(const QString& type) const
{
    return std::count_if(sources.begin(), sources.end(),
                         [&type](const ThreadTimelineBuilder::Source& source) { return source.type == type; });
}

std::vector<ThreadInfoSidebar::Participant> ThreadInfoSidebar::participantsIn(const std::vector<APIThreadNode>& nodes)
{
    std::vector<Participant> found;
    QSet<QString> seen;
    for (const APIThreadNode& node : nodes) {
        const APIEmailMetadata* email = node.metadata.email();
        if (!email)
            continue;
        for (const auto* line : {&email->from, &email->to, &email->cc, &email->bcc}) {
            if (!*line)
                continue;
            for (const QString& raw : (*line)->split(u',')) {
                const QString part = trimmedOfSpacesAndTabs(raw);
                if (part.isEmpty())
                    continue;
                Participant participant = participantOf(part);
                // The first appearance decides the name as well: an address first met bare stays
                // nameless even if a later line names it.
                if (seen.contains(participant.email))
                    continue;
                seen.insert(participant.email);
                found.push_back(std::move(participant));
            }
        }
    }
    return found;
}

QString ThreadInfoSidebar::initials(const QString& text)
{
    const QStringList words = wordsOf(text);
    // "Ann" gives "AN", while "ann-marie lee" gives "AM". Text with fewer than two words is cut as
    // it stands, punctuation included.
    if (words.size() < 2)
        return leadingCharacters(text, 2).toUpper();
    return (leadingCharacters(words[0], 1) + leadingCharacters(words[1], 1)).toUpper();
}

// The remainder is always a valid index into the eight colours. Case counts in the hash, so pass
// the lower-cased address a Participant holds to get one colour per person.
std::size_t ThreadInfoSidebar::avatarColorIndex(const QString& address)
{
    return qHash(address) % avatarColors.size();
}

QColor ThreadInfoSidebar::avatarColor(const QString& address)
{
    return QColor(avatarColors[avatarColorIndex(address)]);
}

std::optional<QUrl> ThreadInfoSidebar::gmailAddress(const ThreadTimelineBuilder::Source& source)
{
    const APIEmailMetadata* email = source.node.metadata.email();
    if (source.node.type != u"email" || !email || !email->threadId)
        return std::nullopt;
    // Strict parsing makes an id with characters not allowed in a URL give an invalid address, and
    // so no link, rather than a silently corrected one.
    const QUrl url(QLatin1String(gmailConversationPrefix) + *email->threadId, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<ThreadInfoSidebar::MemoryTab> ThreadInfoSidebar::memoryTab(const ThreadTimelineBuilder::Source& source)
{
    if (source.node.type != u"transcript")
        return std::nullopt;
    // The id is worked out from the node, so a transcript without one opens no tab.
    const auto memoryId = ThreadTitleRowState::transcriptMemoryId(source.node);
    if (!memoryId)
        return std::nullopt;
    return MemoryTab{*memoryId, source.title};
}

} // namespace keldra
