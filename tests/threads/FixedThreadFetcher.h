#pragma once

#include "threads/ThreadDetailFetching.h"

namespace keldra::test {

// Answers every read of a Thread at once with the same reply.
class FixedThreadFetcher : public ThreadDetailFetching {
public:
    explicit FixedThreadFetcher(ThreadDetailResponse reply) : reply_(std::move(reply)) {}

    QCoro::Task<ThreadDetailResponse> threadDetail(QString, QObject*) override { co_return reply_; }

private:
    ThreadDetailResponse reply_;
};

} // namespace keldra::test
