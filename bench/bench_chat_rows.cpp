// The chat list's figures, from one run:
//   stream_redraw_ratio  showing a new last section (model publishes, list updates, lays out and
//                        paints) with 500 sections shown, over the same with 10 (target: at most 2,
//                        as a new section must not rebuild or lay out the rows before it)
//   answer_layout_ratio  building and laying out the view of a 50-row answer, over cmark-gfm's
//                        parse of the same Markdown (target: at most 25)

#include "BenchStats.h"
#include "BenchTiming.h"

#include "app/MacTabSession.h"
#include "chat/ChatTabState.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacChatMessageList.h"
#include "chat/views/MacChatMessageRow.h"
#include "ui/MarkdownSyntaxTree.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace keldra;
using namespace keldra::bench;

namespace {

// Times two kinds of work on real widgets drawn offscreen and prints a ratio of medians for each.
// For the redraw figure, a short and a long ShownList live side by side and take turns publishing
// one extra section, each going back to its base afterwards. For the layout figure, a message row
// is built from the same text that the Markdown parser reads. Unexpected list contents are
// reported on stderr without stopping the run. The widgets need the QApplication that main creates
// first.
constexpr int redrawRounds = 41;
constexpr int layoutRounds = 21;
constexpr int answerRows = 50;
constexpr int listWidth = 900;
constexpr int listHeight = 700;

const char* const paragraphs[] = {
    "The launch moves to **Friday**; marketing keeps its budget until the numbers are final.",
    "Ana sends the report to the customers once finance signs off, see [the plan](https://example.com/plan).",
    "- pricing\n- the onboarding flow\n- the *beta* list",
    "1. Book the review\n2. Send the kit\n3. Publish the page with `launch.md`",
};

// Minute 0 is 09:00 UTC and minute 499 is 17:19 on the same day. Fixing the zone keeps the dates
// the same on every machine.
Timestamp benchDate(int minute)
{
    return timestamp::fromQDateTime(QDateTime(QDate(2025, 3, 4), QTime(9, 0), QTimeZone::utc()).addSecs(minute * 60));
}

// The parity of the minute picks one of the first two paragraphs. In conversation the answers sit
// at odd positions and so share the second one.
DisplaySection benchAnswer(const QString& id, int minute)
{
    return DisplaySection::AssistantResponse{
        id,
        {DisplayRow::Text{id + QStringLiteral("-response"), QStringLiteral("Response"),
                          QString::fromUtf8(paragraphs[minute % 2])}},
        benchDate(minute),
        false};
}

// Questions and answers taking turns, a minute apart.
std::vector<DisplaySection> conversation(int count)
{
    std::vector<DisplaySection> sections;
    for (int index = 0; index < count; ++index) {
        const QString id = QStringLiteral("s%1").arg(index);
        if (index % 2 == 0)
            sections.push_back(DisplaySection::UserQuery{id, QStringLiteral("What about item %1?").arg(index), benchDate(index)});
        else
            sections.push_back(benchAnswer(id, index));
    }
    return sections;
}

// One tab's chat list on screen over its own model, showing every section it is given.
struct ShownList {
    // The session is made before anything calls tab(), which reads its state from there. The
    // visible count leaves ten sections of room, so the one added by showOneMore fits without
    // hiding an older one.
    explicit ShownList(int sections)
        : session(std::make_shared<MacTabSession>(QStringLiteral("tab"), MacSection::home, QStringLiteral("chat"), true))
        , base(conversation(sections))
    {
        tab().setVisibleSectionsCount(sections + 10);
        tab().viewModel().setSections(base);
        list = std::make_unique<MacChatMessageList>(MacChatMessageList::Inputs{.chat = &tab().viewModel(), .tab = &tab()});
        list->resize(listWidth, listHeight);
        list->show();
        settle();
    }

    ChatTabState& tab() { return session->state<ChatTabState>(); }

    // Handling events can post further events, such as layout requests, so several passes are
    // made.
    static void settle()
    {
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
    }

    // Seconds from the model publishing one more section to the list painted with it.
    double showOneMore(int round)
    {
        std::vector<DisplaySection> sections = base;
        // Both bases have an even size, so in a given round both lists receive the same paragraph:
        // round 0 gives minutes 10 and 500, both even. The id is new in each round.
        sections.push_back(benchAnswer(QStringLiteral("new-%1").arg(round), int(base.size()) + round));
        const auto start = SteadyClock::now();
        tab().viewModel().setSections(std::move(sections));
        QApplication::processEvents();
        // repaint paints at once instead of queueing the work, so painting falls inside the
        // timing.
        list->repaint();
        const double seconds = secondsSince(start);
        // Back to the base, untimed.
        tab().viewModel().setSections(base);
        // Finishes the work of going back now, or it would be counted in the next round.
        settle();
        return seconds;
    }

    std::shared_ptr<MacTabSession> session;
    std::vector<DisplaySection> base;
    // Declared last and so destroyed first, while the model and tab it was given pointers to still
    // exist.
    std::unique_ptr<MacChatMessageList> list;
};

double streamRedrawRatio()
{
    ShownList few(10);
    ShownList many(500);
    if (many.list->shownSectionIds().size() != 500)
        std::fprintf(stderr, "the long list shows %zu sections\n", many.list->shownSectionIds().size());
    std::vector<double> fewSeconds;
    std::vector<double> manySeconds;
    // Taking turns spreads any drift in the machine's speed over both lists.
    for (int round = 0; round < redrawRounds; ++round) {
        fewSeconds.push_back(few.showOneMore(round));
        manySeconds.push_back(many.showOneMore(round));
    }
    return printedRatio("redraw_500", percentile(manySeconds, 0.5), "redraw_10", percentile(fewSeconds, 0.5));
}

double answerLayoutRatio()
{
    DisplaySection::AssistantResponse answer{QStringLiteral("answer"), {}, benchDate(0), false};
    QString markdown;
    for (int index = 0; index < answerRows; ++index) {
        const QString text = QString::fromUtf8(paragraphs[index % 4]);
        answer.rows.push_back(DisplayRow::Text{QStringLiteral("answer-%1").arg(index), QStringLiteral("Response"), text});
        // The blank line keeps each row's text a block of its own in the joined Markdown.
        markdown += text + QStringLiteral("\n\n");
    }
    const QByteArray utf8 = markdown.toUtf8();
    const DisplaySection section = answer;
    QWidget window;
    window.resize(listWidth, listHeight);
    // A child widget becomes visible only inside a visible parent, so the window is shown before
    // any row is made.
    window.show();
    std::vector<double> parseSeconds;
    std::vector<double> layoutSeconds;
    for (int round = 0; round < layoutRounds + 1; ++round) {
        auto start = SteadyClock::now();
        { const MarkdownSyntaxTree tree(utf8); }
        const double parse = secondsSince(start);
        start = SteadyClock::now();
        {
            // The row lives in this inner block, so its destruction is timed too, as the syntax
            // tree's is above.
            MacChatMessageRow row(section, &window);
            // The height depends on the width through text wrapping, so it is asked for at the
            // final width.
            row.resize(listWidth, row.heightForWidth(listWidth));
            row.show();
            QApplication::processEvents();
        }
        const double layout = secondsSince(start);
        if (round == 0)
            continue; // warm-up
        parseSeconds.push_back(parse);
        layoutSeconds.push_back(layout);
    }
    return printedRatio("answer_layout", percentile(layoutSeconds, 0.5), "markdown_parse", percentile(parseSeconds, 0.5));
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so this has to come before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Sends settings, data, cache and state to a temporary folder. It is declared before the
    // application and so is removed after it.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, (home.path() + u'/' + QString::fromLatin1(name)).toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("keldra-bench"));
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    std::printf("stream_redraw_ratio: %.2f\n", streamRedrawRatio());
    std::printf("answer_layout_ratio: %.2f\n", answerLayoutRatio());
    return 0;
}
