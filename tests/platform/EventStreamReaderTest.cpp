/*
 * Feeds chunks of bytes to EventStreamReader and compares the event data it hands out, first for
 * the field rules in both dispatch modes and then for the cap on a line's length. Each case gets a
 * fresh reader, so no half-read line or event carries over to the next. append() returns what a
 * chunk completed and finish() ends the stream and may add a last event, so the expected list
 * joins the results of both.
 */
#include "platform/EventStreamReader.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Data = QList<QByteArray>;
using Dispatch = EventStreamReader::Dispatch;

struct ReadCase {
    const char* name;
    Dispatch dispatch;
    QList<QByteArray> chunks;
    Data events;
};

// Feeds the chunks in order, then ends the stream; every event's data in order.
Data readAll(Dispatch dispatch, const QList<QByteArray>& chunks)
{
    EventStreamReader reader(dispatch);
    Data events;
    for (const QByteArray& chunk : chunks)
        events += reader.append(chunk);
    events += reader.finish();
    return events;
}

TEST(EventStreamReaderTest, FieldRulesPerEventAndPerDataLine)
{
    // {""} is one event with empty data, while {} is no event at all. In the CRLF case the LF that
    // opens the second chunk belongs to the CR before it; the CRLF after that is the blank line
    // that dispatches a, and the last CR is the one that dispatches b.
    const ReadCase cases[] = {
        {"one space after the colon is dropped", Dispatch::perEvent, {"data: a\n\n"}, {"a"}},
        {"no space after the colon", Dispatch::perEvent, {"data:a\n\n"}, {"a"}},
        {"only the first space is dropped", Dispatch::perEvent, {"data:  a\n\n"}, {" a"}},
        {"data lines of one event joined with LF", Dispatch::perEvent, {"data: a\ndata: b\n\n"}, {"a\nb"}},
        {"a data field without a colon is empty", Dispatch::perEvent, {"data\n\n"}, {""}},
        {"comments and other fields are ignored", Dispatch::perEvent,
         {": ping\nevent: x\nid: 7\nretry: 10\ndatum: no\ndata: a\n\n"}, {"a"}},
        {"a blank line without data dispatches nothing", Dispatch::perEvent, {"\n\nevent: x\n\n"}, {}},
        {"CRLF and lone CR end lines, across chunks", Dispatch::perEvent, {"data: a\r", "\n\r\ndata: b\r\r"}, {"a", "b"}},
        {"an unfinished event at the end is dropped", Dispatch::perEvent, {"data: a\n\ndata: b\n"}, {"a"}},
        {"every data line on its own", Dispatch::perDataLine, {"data: a\ndata: b\n\n"}, {"a", "b"}},
        {"per line, other lines are ignored", Dispatch::perDataLine, {": c\nevent: x\nid: 3\n\ndata: a\n"}, {"a"}},
        {"per line, only \"data: \" with its space counts", Dispatch::perDataLine, {"data:a\ndata\ndata:  b\n"}, {" b"}},
        {"per line, the unfinished last line counts", Dispatch::perDataLine, {"data: a\ndata: b"}, {"a", "b"}},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(readAll(c.dispatch, c.chunks), c.events) << c.name;
}

struct CapCase {
    const char* name;
    QList<QByteArray> chunks;
    Data events;
    bool fails;
};

TEST(EventStreamReaderTest, LinesAreCappedAtOneMebibyte)
{
    // The prefix "data: " takes 6 bytes, so the line is exactly maxLineBytes long without its
    // ending, and full.mid(6) is the data expected from it.
    const QByteArray full = "data: " + QByteArray(EventStreamReader::maxLineBytes - 6, 'x');
    const CapCase cases[] = {
        {"a line of exactly the cap is read", {full + "\n"}, {full.mid(6)}, false},
        {"one byte more fails", {full + "x\n"}, {}, true},
        {"an unended line past the cap fails", {full, "x"}, {}, true},
        {"data before the long line is still handed out", {"data: a\n" + full + "x\n"}, {"a"}, true},
    };
    for (const CapCase& c : cases) {
        EventStreamReader reader(Dispatch::perDataLine);
        Data events;
        bool failed = false;
        // An exception from append() would lose the events of that same call. In the last case
        // everything comes in one chunk, so append() has to return "a" normally and leave the
        // failure to finish(); that is why both calls stand inside the try.
        try {
            for (const QByteArray& chunk : c.chunks)
                events += reader.append(chunk);
            events += reader.finish();
        } catch (const EventStreamError& error) {
            failed = true;
            EXPECT_FALSE(error.userMessage().isEmpty());
        }
        // Compared for failing cases too: what was handed out before the error still counts.
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(failed, c.fails) << c.name;
    }
}

} // namespace
} // namespace keldra
