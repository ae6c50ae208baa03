#pragma once

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace keldra {

// One save or publish of an import, in line behind the one asked before it: each is sent only once
// the earlier one is answered, so it carries the revision that answer made, not the one it replaced.
class ImportReviewTurn : public QObject {
    Q_OBJECT

public:
    // Behind `before`, unless that turn has ended already.
    explicit ImportReviewTurn(std::shared_ptr<ImportReviewTurn> before);

    // Returns once the turn before this one has ended; at once when there is none.
    QCoro::Task<void> waitForBefore();
    bool hasEnded() const { return ended_; }
    // Lets the turn behind go; ending twice is ending once.
    void end();

signals:
    void ended();

private:
    std::shared_ptr<ImportReviewTurn> before_;
    bool ended_ = false;
};

} // namespace keldra
