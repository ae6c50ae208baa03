#include "app/QuitFlush.h"

#include "core/Detached.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace keldra {

QuitFlush& QuitFlush::shared()
{
    static QuitFlush flushes;
    return flushes;
}

std::shared_ptr<void> QuitFlush::add(Flush flush)
{
    const quint64 key = nextKey_++;
    flushes_.emplace(key, std::move(flush));
    return std::shared_ptr<void>(nullptr, [this, key](void*) { flushes_.erase(key); });
}

bool QuitFlush::runAll(std::chrono::milliseconds limit)
{
    if (flushes_.empty())
        return true;
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    const auto remaining = std::make_shared<std::size_t>(flushes_.size());
    // Counts a flush as ended however it ends, by finishing or by an error.
    struct Ended {
        std::shared_ptr<std::size_t> remaining;
        QPointer<QEventLoop> waiting;
        ~Ended()
        {
            if (--*remaining == 0 && waiting)
                waiting->quit();
        }
    };
    // A copy: a flush may register or drop flushes while it runs.
    const std::map<quint64, Flush> flushes = flushes_;
    for (const auto& entry : flushes) {
        const Flush& flush = entry.second;
        const std::shared_ptr<Ended> ended(new Ended{remaining, waiting});
        detach([flush, ended]() -> QCoro::Task<void> {
            // The closure may go before the work ends; the frame keeps its own share.
            const std::shared_ptr<Ended> counting = ended;
            auto flushing = flush();
            co_await std::move(flushing);
        }, QStringLiteral("QuitFlush"));
    }
    if (*remaining > 0) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return *remaining == 0;
}

} // namespace keldra
