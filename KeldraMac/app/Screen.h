#pragma once

#include <QString>

namespace keldra {

// One destination of the main window's screen stack. Only the screens that are opened so far
// exist as kinds.
class Screen {
public:
    enum class Kind { threadDetail };

    static Screen threadDetail(QString threadId) { return Screen(Kind::threadDetail, std::move(threadId)); }

    Kind kind() const { return kind_; }
    // The thread of a threadDetail screen.
    const QString& threadId() const { return threadId_; }

    bool operator==(const Screen&) const = default;

private:
    Screen(Kind kind, QString threadId) : kind_(kind), threadId_(std::move(threadId)) {}

    Kind kind_;
    QString threadId_;
};

} // namespace keldra
