// Stand-in bodies for the list model's observation, server requests and rename, which are built on
// their own branches; the home screen links against them meanwhile. Delete this file when the real
// bodies are merged.
#include "threads/ThreadsViewModel.h"

namespace keldra {

void ThreadsViewModel::startObserving() {}

QCoro::Task<void> ThreadsViewModel::refresh()
{
    co_return;
}

QCoro::Task<void> ThreadsViewModel::reindex(ThreadRefreshChoice)
{
    co_return;
}

QCoro::Task<std::optional<ThreadsRegenerationStatus>> ThreadsViewModel::fetchRegenerationStatus()
{
    co_return std::nullopt;
}

void ThreadsViewModel::rename(const QString&, const QString&) {}

} // namespace keldra
