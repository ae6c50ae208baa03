#include "RefreshCoalescer.h"

namespace keldra {

RefreshCoalescer& RefreshCoalescer::shared()
{
    static RefreshCoalescer coalescer;
    return coalescer;
}

QCoro::Task<OAuthTokenResponse> RefreshCoalescer::run(QString key, Operation operation)
{
    if (const auto running = inFlight_.find(key); running != inFlight_.end()) {
        const auto renewal = running->second;
        co_return co_await renewal->wait();
    }
    const auto renewal = std::make_shared<SharedResult<OAuthTokenResponse>>();
    inFlight_.emplace(key, renewal);
    std::optional<OAuthTokenResponse> reply;
    std::exception_ptr error;
    try {
        reply = co_await operation();
    } catch (...) {
        error = std::current_exception();
    }
    inFlight_.erase(key);
    if (error) {
        renewal->fail(error);
        std::rethrow_exception(error);
    }
    renewal->succeed(*reply);
    co_return std::move(*reply);
}

} // namespace keldra
