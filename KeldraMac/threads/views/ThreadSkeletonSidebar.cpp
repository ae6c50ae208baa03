/*
 * Builds a column of five placeholder sections as nested Stacks, using fixed widths and no thread
 * data. content() calls one builder per section; each starts from section(), which gives the
 * symbol and title, and then adds rows of bars. A unique_ptr owns each stack until it is moved
 * into its parent, so a child must be complete, stretch included, before it is handed over. The
 * size tables were chosen for a 260 point column with 16 point margins, which leaves 228 points
 * for a row.
 */
#include "threads/views/ThreadSkeletonSidebar.h"

#include "threads/views/SkeletonParts.h"
#include "ui/Palette.h"

#include <array>
#include <utility>

namespace keldra {

using namespace skeleton;

namespace {

using Widths = std::pair<qreal, qreal>;

constexpr std::array<Widths, 3> threadInfoRows{{{36, 18}, {44, 18}, {72, 18}}};
constexpr std::array<Widths, 2> dateRows{{{50, 78}, {42, 78}}};
// Read top to bottom here, not left to right: participants() puts a bar 110 wide above one 150
// wide. The widest row needs 24 + 8 + 164 = 196 of the 228 points.
constexpr std::array<Widths, 3> participantRows{{{110, 150}, {84, 128}, {126, 164}}};
constexpr std::array<qreal, 4> sourceRows{170, 140, 156, 120};
// The spacing the platform leaves between neighbouring views when none is given.
constexpr int standardSpacing = 8;

std::unique_ptr<Stack> section(const QString& symbol, const QString& title)
{
    std::unique_ptr<Stack> header = row(6);
    add(*header, glyph(symbol, 11, &Palette::faintInk));
    add(*header, caption(title, titleFont(), &Palette::mutedInk));
    header->addStretch();
    std::unique_ptr<Stack> stack = column(10);
    add(*stack, std::move(header));
    return stack;
}

// The stretch between the bars pushes them to opposite edges, so the widths in a pair need not add
// up to the column's.
std::unique_ptr<Stack> splitRow(Widths widths, qreal height)
{
    std::unique_ptr<Stack> line = row(standardSpacing);
    add(*line, bar(widths.first, height, 4));
    line->addStretch();
    add(*line, bar(widths.second, height, 4));
    return line;
}

std::unique_ptr<Stack> audioBriefing()
{
    std::unique_ptr<Stack> stack = section("headphones", "AUDIO BRIEFING");
    std::unique_ptr<Stack> ends = row(standardSpacing);
    add(*ends, bar(28, 9, 4));
    ends->addStretch();
    add(*ends, bar(28, 9, 4));
    std::unique_ptr<Stack> scrubber = column(8);
    add(*scrubber, bar(std::nullopt, 4, 2));
    add(*scrubber, std::move(ends));
    std::unique_ptr<Stack> body = row(12);
    add(*body, bar(36, 36, 18));
    add(*body, block(std::move(scrubber)));
    add(*stack, std::move(body));
    return stack;
}

// N is deduced from the table, so the three thread info rows and the two date rows share one
// builder.
template <std::size_t N>
std::unique_ptr<Stack> splitSection(const QString& symbol, const QString& title, const std::array<Widths, N>& rows)
{
    std::unique_ptr<Stack> stack = section(symbol, title);
    std::unique_ptr<Stack> body = column(8);
    for (const Widths& widths : rows)
        add(*body, splitRow(widths, 11));
    add(*stack, std::move(body));
    return stack;
}

std::unique_ptr<Stack> participants()
{
    std::unique_ptr<Stack> stack = section("person.2", "PARTICIPANTS");
    for (const auto& [upper, lower] : participantRows) {
        std::unique_ptr<Stack> names = column(4);
        add(*names, bar(upper, 11, 4));
        add(*names, bar(lower, 9, 4));
        std::unique_ptr<Stack> person = row(8);
        add(*person, bar(24, 24, 12));
        add(*person, std::move(names));
        person->addStretch();
        add(*stack, std::move(person));
    }
    return stack;
}

std::unique_ptr<Stack> sources()
{
    std::unique_ptr<Stack> stack = section("doc.text", "SOURCES");
    for (const qreal width : sourceRows) {
        std::unique_ptr<Stack> source = row(8);
        add(*source, bar(16, 12, 3));
        add(*source, bar(width, 11, 4));
        source->addStretch();
        add(*source, bar(9, 9, 3));
        add(*stack, block(std::move(source), 3, 3));
    }
    return stack;
}

} // namespace

std::unique_ptr<Stack> ThreadSkeletonSidebar::content()
{
    std::unique_ptr<Stack> content = column(24);
    content->setMargins(16, 16, 16, 16);
    // The order here is the order on screen. The count must match the builders: an array of 5 with
    // four of them would end in a null pointer, which the loop would pass on to add().
    std::array<std::unique_ptr<Stack>, 5> sections{
        audioBriefing(),
        splitSection("info.circle", "THREAD INFO", threadInfoRows),
        splitSection("calendar", "DATES", dateRows),
        participants(),
        sources(),
    };
    // Dividers go between sections, so five sections get four.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0)
            add(*content, divider(Qt::Horizontal, &Palette::border));
        add(*content, std::move(sections[i]));
    }
    content->addStretch();
    return content;
}

} // namespace keldra
