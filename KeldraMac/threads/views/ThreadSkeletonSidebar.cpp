#include "threads/views/ThreadSkeletonSidebar.h"

#include "threads/views/SkeletonParts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QBoxLayout>
#include <QPainter>

#include <array>
#include <utility>

namespace keldra {

using namespace skeleton;

namespace {

using Widths = std::pair<qreal, qreal>;

constexpr std::array<Widths, 3> threadInfoRows{{{36, 18}, {44, 18}, {72, 18}}};
constexpr std::array<Widths, 2> dateRows{{{50, 78}, {42, 78}}};
constexpr std::array<Widths, 3> participantRows{{{110, 150}, {84, 128}, {126, 164}}};
constexpr std::array<qreal, 4> sourceRows{170, 140, 156, 120};
// The spacing the platform leaves between neighbouring views when none is given.
constexpr int standardSpacing = 8;

QBoxLayout* section(const QString& symbol, const QString& title)
{
    QBoxLayout* header = row(6);
    add(header, glyph(symbol, 11, &Palette::faintInk));
    add(header, caption(title, titleFont(), &Palette::mutedInk));
    header->addStretch();
    QBoxLayout* stack = column(10);
    add(stack, header);
    return stack;
}

QBoxLayout* splitRow(Widths widths, qreal height)
{
    QBoxLayout* line = row(standardSpacing);
    add(line, bar(widths.first, height, 4));
    line->addStretch();
    add(line, bar(widths.second, height, 4));
    return line;
}

QBoxLayout* audioBriefing()
{
    QBoxLayout* stack = section("headphones", "AUDIO BRIEFING");
    QBoxLayout* ends = row(standardSpacing);
    add(ends, bar(28, 9, 4));
    ends->addStretch();
    add(ends, bar(28, 9, 4));
    QBoxLayout* scrubber = column(8);
    add(scrubber, bar(std::nullopt, 4, 2));
    add(scrubber, ends);
    QBoxLayout* body = row(12);
    add(body, bar(36, 36, 18));
    add(body, block(scrubber));
    add(stack, body);
    return stack;
}

template <std::size_t N>
QBoxLayout* splitSection(const QString& symbol, const QString& title, const std::array<Widths, N>& rows)
{
    QBoxLayout* stack = section(symbol, title);
    QBoxLayout* body = column(8);
    for (const Widths& widths : rows)
        add(body, splitRow(widths, 11));
    add(stack, body);
    return stack;
}

QBoxLayout* participants()
{
    QBoxLayout* stack = section("person.2", "PARTICIPANTS");
    for (const auto& [upper, lower] : participantRows) {
        QBoxLayout* names = column(4);
        add(names, bar(upper, 11, 4));
        add(names, bar(lower, 9, 4));
        QBoxLayout* person = row(8);
        add(person, bar(24, 24, 12));
        add(person, names);
        person->addStretch();
        add(stack, person);
    }
    return stack;
}

QBoxLayout* sources()
{
    QBoxLayout* stack = section("doc.text", "SOURCES");
    for (const qreal width : sourceRows) {
        QBoxLayout* source = row(8);
        add(source, bar(16, 12, 3));
        add(source, bar(width, 11, 4));
        source->addStretch();
        add(source, bar(9, 9, 3));
        add(stack, block(source, 3, 3));
    }
    return stack;
}

} // namespace

ThreadSkeletonSidebar::ThreadSkeletonSidebar(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QBoxLayout* content = column(24);
    content->setContentsMargins(16, 16, 16, 16);
    const std::array<QBoxLayout*, 5> sections{
        audioBriefing(),
        splitSection("info.circle", "THREAD INFO", threadInfoRows),
        splitSection("calendar", "DATES", dateRows),
        participants(),
        sources(),
    };
    for (QBoxLayout* part : sections) {
        if (part != sections.front())
            add(content, divider(Qt::Horizontal, &Palette::border));
        add(content, part);
    }
    content->addStretch();
    auto* inner = new QWidget;
    inner->setLayout(content);
    QBoxLayout* whole = column(0);
    whole->addWidget(clipped(inner));
    setLayout(whole);
}

void ThreadSkeletonSidebar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::panelBackground());
}

} // namespace keldra
