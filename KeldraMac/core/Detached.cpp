#include "core/Detached.h"

#include "core/Console.h"
#include "core/Error.h"

namespace keldra {

namespace {

// Takes its arguments by value so that the work's closure lives in this frame until the end.
QCoro::Task<void> runDetached(std::function<QCoro::Task<void>()> work, QString tag)
{
    try {
        co_await work();
    } catch (...) {
        printLine(lcCore, QtWarningMsg,
                  QStringLiteral("[%1] A background task failed: %2").arg(tag, describe(std::current_exception())));
    }
}

} // namespace

void detach(std::function<QCoro::Task<void>()> work, QString tag)
{
    runDetached(std::move(work), std::move(tag));
}

} // namespace keldra
