#include "launcher/views/LauncherCreateItem.h"

#include "app/ContextPackDefinition.h"
#include "app/MemoryTypeContextPack.h"
#include "memories/MemoryTypeStyle.h"
#include "tasks/TaskActionTypeStyle.h"
#include "ui/AccentPalette.h"
#include "ui/Palette.h"

namespace keldra {

namespace {

const QColor deepBlue(37, 99, 235);
const QColor violet(139, 92, 246);
const QColor scientificBlue(14, 165, 233);

Color tenPercent(const Color& color)
{
    QColor light = color.light();
    QColor dark = color.dark();
    light.setAlphaF(0.1);
    dark.setAlphaF(0.1);
    return Color(light, dark);
}

Color voiceColor(MemoryType type)
{
    if (type == MemoryType::quickCapture)
        return Color(QColor(184, 85, 32), Color::fromHex(0xD0652A));
    static const std::map<MemoryType, int> accents{
        {MemoryType::textNote, 7},      {MemoryType::meeting, 3},       {MemoryType::oneOnOne, 2},
        {MemoryType::standup, 4},       {MemoryType::userInterview, 0}, {MemoryType::jobInterview, 5},
        {MemoryType::interview, 6},     {MemoryType::qaSession, 7},     {MemoryType::actionPlan, 4},
        {MemoryType::decisionRecord, 5}, {MemoryType::researchNotes, 0}, {MemoryType::ideaBrainstorm, 1},
    };
    return Color(accent_palette::accentForeground(accents.at(type)));
}

LauncherCreateItem documentItem(QString id, QString label, QString icon, QColor color, std::optional<TaskActionType> type)
{
    const Color tint(color);
    return {std::move(id), LauncherCreateGroup::document, std::move(label), std::move(icon), tint, tenPercent(tint),
            launcher_action::NewDocument{type}};
}

} // namespace

std::vector<LauncherCreateItem> LauncherCreateItem::make(const std::vector<MemoryType>& voiceTypes)
{
    const Color blue(deepBlue);
    std::vector<LauncherCreateItem> items{{QStringLiteral("note.text"), LauncherCreateGroup::note,
                                           QStringLiteral("Text note"), QStringLiteral("note.text"), blue,
                                           tenPercent(blue), launcher_action::NewTextNote{}}};
    for (MemoryType type : voiceTypes) {
        const ContextPackDefinition* pack = memory_type::contextPack(type);
        items.push_back({QStringLiteral("voice.") + memory_type::toRaw(type), LauncherCreateGroup::voice,
                         pack ? pack->label : QStringLiteral("Text note"),
                         pack ? pack->symbol : QStringLiteral("note.text"), voiceColor(type),
                         memory_type::backgroundColor(type), launcher_action::StartRecording{type}});
    }
    items.push_back(documentItem(QStringLiteral("document.blank"), QStringLiteral("Document"), QStringLiteral("doc.text"),
                                 violet, std::nullopt));
    items.push_back(documentItem(QStringLiteral("document.email"), QStringLiteral("Email"), QStringLiteral("envelope"),
                                 task_action_type::tint(TaskActionType::email), TaskActionType::email));
    items.push_back(documentItem(QStringLiteral("document.scientific"), QStringLiteral("Scientific notebook"),
                                 QStringLiteral("chart.bar.xaxis"), scientificBlue, TaskActionType::analysis));
    return items;
}

const std::vector<LauncherCreateItem>& LauncherCreateItem::all()
{
    static const std::vector<LauncherCreateItem> items = make(memory_type::captureContextPacks());
    return items;
}

namespace launcher_create {

QString filterKey(const QString& query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto isBlank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && isBlank(query[start]))
        ++start;
    while (end > start && isBlank(query[end - 1]))
        --end;
    return query.mid(start, end - start).toLower();
}

std::vector<LauncherCreateItem> filteredItems(const std::vector<LauncherCreateItem>& items, const QString& query)
{
    const QString key = filterKey(query);
    if (key.isEmpty())
        return items;
    std::vector<LauncherCreateItem> matching;
    for (const LauncherCreateItem& item : items) {
        if (item.label.toLower().contains(key))
            matching.push_back(item);
    }
    return matching;
}

int gridTarget(LauncherGridMove move, int index, const std::vector<LauncherCreateItem>& items, int columns)
{
    const int count = static_cast<int>(items.size());
    if (index < 0 || index >= count || columns < 1)
        return 0;
    if (move == LauncherGridMove::right)
        return std::min(count - 1, index + 1);
    if (move == LauncherGridMove::left)
        return std::max(0, index - 1);
    std::vector<LauncherCreateGroup> groups;
    for (const LauncherCreateItem& item : items) {
        if (groups.empty() || groups.back() != item.group)
            groups.push_back(item.group);
    }
    const auto span = [&](LauncherCreateGroup group) {
        int first = -1;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            if (items[size_t(i)].group != group)
                continue;
            if (first < 0)
                first = i;
            ++n;
        }
        return std::pair{first, n};
    };
    const LauncherCreateGroup group = items[size_t(index)].group;
    const int e = int(std::find(groups.begin(), groups.end(), group) - groups.begin());
    const auto [first, n] = span(group);
    const int p = index - first;
    const int column = p % columns;
    const int row = p / columns;
    if (move == LauncherGridMove::down) {
        if ((row + 1) * columns < n)
            return first + std::min(n - 1, p + columns);
        if (e + 1 < int(groups.size())) {
            const auto [nextFirst, nextCount] = span(groups[size_t(e + 1)]);
            return nextFirst + std::min(nextCount - 1, column);
        }
        return index;
    }
    if (row > 0)
        return index - columns;
    if (e == 0)
        return index;
    const auto [previousFirst, previousCount] = span(groups[size_t(e - 1)]);
    return previousFirst + std::min(previousCount - 1, column + columns * ((previousCount - 1) / columns));
}

QString groupTitle(LauncherCreateGroup group)
{
    switch (group) {
    case LauncherCreateGroup::note:
        return QStringLiteral("Note");
    case LauncherCreateGroup::voice:
        return QStringLiteral("Voice");
    case LauncherCreateGroup::document:
        return QStringLiteral("Document");
    }
    return {};
}

QString groupSubtitle(LauncherCreateGroup group)
{
    switch (group) {
    case LauncherCreateGroup::note:
        return QStringLiteral("Write it down, or dictate it");
    case LauncherCreateGroup::voice:
        return QStringLiteral("Record a meeting or a conversation");
    case LauncherCreateGroup::document:
        return QStringLiteral("Draft, write, or compose content");
    }
    return {};
}

QString groupIcon(LauncherCreateGroup group)
{
    switch (group) {
    case LauncherCreateGroup::note:
        return QStringLiteral("note.text");
    case LauncherCreateGroup::voice:
        return QStringLiteral("mic.fill");
    case LauncherCreateGroup::document:
        return QStringLiteral("doc.text.fill");
    }
    return {};
}

} // namespace launcher_create

namespace launcher_deliverable {

QString displayName(const LauncherDeliverable& deliverable)
{
    if (!deliverable.type)
        return QStringLiteral("Document");
    if (*deliverable.type == TaskActionType::analysis)
        return QStringLiteral("Notebook");
    return task_action_type::displayName(*deliverable.type);
}

QString symbol(const LauncherDeliverable& deliverable)
{
    if (!deliverable.type)
        return QStringLiteral("doc.text");
    static const std::map<TaskActionType, QString> symbols{
        {TaskActionType::email, QStringLiteral("envelope")},
        {TaskActionType::summary, QStringLiteral("doc.text")},
        {TaskActionType::proposal, QStringLiteral("doc.richtext")},
        {TaskActionType::minutes, QStringLiteral("clock")},
        {TaskActionType::analysis, QStringLiteral("chart.bar.xaxis")},
        {TaskActionType::report, QStringLiteral("doc.text.magnifyingglass")},
        {TaskActionType::brief, QStringLiteral("doc.plaintext")},
        {TaskActionType::campaign, QStringLiteral("megaphone")},
        {TaskActionType::article, QStringLiteral("newspaper")},
        {TaskActionType::strategy, QStringLiteral("map")},
        {TaskActionType::outline, QStringLiteral("list.bullet")},
        {TaskActionType::creative, QStringLiteral("paintbrush")},
        {TaskActionType::design, QStringLiteral("pencil.and.ruler")},
        {TaskActionType::review, QStringLiteral("eye")},
        {TaskActionType::slides, QStringLiteral("rectangle.on.rectangle")},
        {TaskActionType::launch, QStringLiteral("paperplane")},
    };
    return symbols.at(*deliverable.type);
}

QColor tint(const LauncherDeliverable& deliverable)
{
    if (!deliverable.type)
        return violet;
    if (*deliverable.type == TaskActionType::analysis)
        return scientificBlue;
    return task_action_type::tint(*deliverable.type);
}

} // namespace launcher_deliverable

} // namespace keldra
