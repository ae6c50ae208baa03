/*
 * Cuts incoming chunks into lines, carrying the unended tail and a trailing CR's state from one
 * append to the next.
 */
#include "LineSplitter.h"

namespace keldra {

QList<QByteArray> LineSplitter::append(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' && skipLineFeed_ && i == start) {
            // The LF of a CRLF whose CR ended the previous line.
            skipLineFeed_ = false;
            start = i + 1;
            continue;
        }
        skipLineFeed_ = false;
        if (c != '\n' && c != '\r')
            continue;
        pending_ += bytes.mid(start, i - start);
        // The exchange empties pending_ for the next line; two endings in a row yield an empty
        // line.
        lines.append(std::exchange(pending_, {}));
        skipLineFeed_ = c == '\r';
        start = i + 1;
    }
    pending_ += bytes.mid(start);
    return lines;
}

std::optional<QByteArray> LineSplitter::finish()
{
    // After this, a new stream's leading LF ends a line of its own.
    skipLineFeed_ = false;
    if (pending_.isEmpty())
        return std::nullopt;
    return std::exchange(pending_, {});
}

} // namespace keldra
