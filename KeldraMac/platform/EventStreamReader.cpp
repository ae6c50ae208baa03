/*
 * Cuts arriving bytes into lines and turns them into event payloads. Each line passes through
 * handleLine, which either dispatches it at once or gathers it in eventData_, a value that
 * survives between append calls. An oversized line sets overflowed_, which is not cleared again,
 * so later calls to append and finish throw.
 */
#include "EventStreamReader.h"

namespace keldra {

QString EventStreamError::userMessage() const
{
    return QStringLiteral("A line of the event stream is longer than %1 bytes.").arg(EventStreamReader::maxLineBytes);
}

QList<QByteArray> EventStreamReader::append(const QByteArray& bytes)
{
    throwIfOverflowed();
    QList<QByteArray> events;
    for (const QByteArray& line : lines_.append(bytes)) {
        // Recorded rather than thrown, so that events completed earlier in this chunk still reach
        // the caller.
        overflowed_ = line.size() > maxLineBytes;
        if (overflowed_)
            return events;
        handleLine(line, events);
    }
    // The unfinished line counts too; otherwise a stream without line ends would grow the buffer
    // without bound.
    overflowed_ = lines_.pendingSize() > maxLineBytes;
    return events;
}

QList<QByteArray> EventStreamReader::finish()
{
    throwIfOverflowed();
    QList<QByteArray> events;
    const std::optional<QByteArray> last = lines_.finish();
    if (last && dispatch_ == Dispatch::perDataLine)
        handleLine(*last, events);
    eventData_.reset();
    return events;
}

void EventStreamReader::throwIfOverflowed() const
{
    if (overflowed_)
        throw EventStreamError();
}

void EventStreamReader::handleLine(const QByteArray& line, QList<QByteArray>& events)
{
    if (line.isEmpty()) {
        // An empty "data:" line still makes an event; a blank line with no data before it does
        // not.
        if (eventData_)
            events.append(*std::exchange(eventData_, std::nullopt));
        return;
    }
    if (dispatch_ == Dispatch::perDataLine) {
        static const QByteArray prefix = QByteArrayLiteral("data: ");
        if (line.startsWith(prefix))
            events.append(line.mid(prefix.size()));
        return;
    }
    std::optional<QByteArray> value = dataField(line);
    if (!value)
        return;
    if (eventData_)
        *eventData_ += '\n' + *value;
    else
        eventData_ = std::move(*value);
}

std::optional<QByteArray> EventStreamReader::dataField(const QByteArray& line)
{
    static const QByteArray name = QByteArrayLiteral("data");
    if (!line.startsWith(name))
        return std::nullopt;
    if (line.size() == name.size())
        return QByteArray();
    if (line[name.size()] != ':')
        return std::nullopt;
    // "data:x" starts at 5 and "data: x" at 6; a second space belongs to the value.
    const qsizetype start = name.size() + (line.size() > name.size() + 1 && line[name.size() + 1] == ' ' ? 2 : 1);
    return line.mid(start);
}

} // namespace keldra
