#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace keldra {

// Edits that must reach the backend before the program ends (notes typed a moment before quitting).
// Their owners register a flush while they live; at quit every flush starts at once and the quit
// waits for them, but only briefly: a backend that does not answer must not keep the program open.
// Main thread only.
class QuitFlush {
public:
    using Flush = std::function<QCoro::Task<void>()>;

    static constexpr std::chrono::milliseconds defaultLimit{3000};

    static QuitFlush& shared();

    // The flush stays registered until the returned handle is dropped.
    [[nodiscard]] std::shared_ptr<void> add(Flush flush);
    std::size_t count() const { return flushes_.size(); }

    // Starts every flush and runs the event loop until all have ended or the limit has passed;
    // returns whether all ended in time.
    bool runAll(std::chrono::milliseconds limit = defaultLimit);

private:
    std::map<quint64, Flush> flushes_;
    quint64 nextKey_ = 0;
};

} // namespace keldra
