#pragma once

#include <QString>
#include <QStringList>

namespace keldra::test {

// Collects the program's diagnostic lines while alive (they still reach the console). Captures
// nest: an inner one also feeds the outer ones. Destroy them in reverse order of creation.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();

    QStringList lines() const;
    // Lines beginning with the tag, e.g. "[APITransport] ".
    QStringList linesStartingWith(const QString& prefix) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QStringList lines_;
    OutputCapture* outer_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

} // namespace keldra::test
