#pragma once

#include "LineSplitter.h"
#include "core/Error.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace keldra {

// A line of an event stream that grew past EventStreamReader::maxLineBytes: the stream is given
// up rather than held in memory.
class EventStreamError : public Error {
public:
    QString userMessage() const override;
};

// Reads the data of a server-sent event stream as its bytes arrive. Lines end with LF, CRLF or a
// lone CR; a "data" field's value is what follows "data:" less one optional space; comment lines
// (starting with ":") and other fields are ignored. Per event, the data lines of an event are
// joined with "\n" and the event is dispatched at the blank line that ends it (an unfinished event
// at the end of the stream is dropped). Per data line, every line that begins with "data: " (the
// space included) is dispatched on its own, also an unfinished last one, and every other line is
// ignored. No line may grow past maxLineBytes: the data before such a line is
// still returned, and the next call throws.
class EventStreamReader {
public:
    enum class Dispatch { perEvent, perDataLine };

    static constexpr qsizetype maxLineBytes = 1'048'576;

    explicit EventStreamReader(Dispatch dispatch = Dispatch::perEvent) : dispatch_(dispatch) {}

    // The data of the events these bytes complete. Throws EventStreamError once a line has grown
    // too long.
    QList<QByteArray> append(const QByteArray& bytes);
    // The data still to dispatch when the stream ends. Throws as append does.
    QList<QByteArray> finish();

    // The value of a "data" field line; none for any other line.
    static std::optional<QByteArray> dataField(const QByteArray& line);

private:
    void handleLine(const QByteArray& line, QList<QByteArray>& events);
    void throwIfOverflowed() const;

    Dispatch dispatch_;
    LineSplitter lines_;
    std::optional<QByteArray> eventData_;
    bool overflowed_ = false;
};

} // namespace keldra
