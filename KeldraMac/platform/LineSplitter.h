#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace keldra {

// Cuts a byte stream into lines ended by LF, CRLF or a lone CR, as event streams allow, however
// the bytes are split into chunks. Lines come without their ending.
class LineSplitter {
public:
    // The lines completed by these bytes.
    QList<QByteArray> append(const QByteArray& bytes);
    // The unfinished last line at the end of the stream, if any.
    std::optional<QByteArray> finish();
    // Bytes of the line not yet ended.
    qsizetype pendingSize() const { return pending_.size(); }

private:
    QByteArray pending_;
    bool skipLineFeed_ = false;
};

} // namespace keldra
