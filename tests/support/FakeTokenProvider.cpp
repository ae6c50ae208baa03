/*
 * Plays the scripted token answers, counting each refresh and reported failure before any scripted
 * error is thrown.
 */
#include "FakeTokenProvider.h"

namespace keldra::test {

QCoro::Task<QString> FakeTokenProvider::validAccessToken()
{
    if (accessError)
        std::rethrow_exception(accessError);
    co_return QString(token);
}

QCoro::Task<QString> FakeTokenProvider::refreshAfterUnauthorized()
{
    ++refreshCount;
    if (refreshError)
        std::rethrow_exception(refreshError);
    // With no scripted tokens left, a refresh succeeds and hands out the current token again.
    if (!refreshedTokens.isEmpty())
        token = refreshedTokens.takeFirst();
    if (onRefresh)
        onRefresh(token);
    co_return QString(token);
}

QCoro::Task<void> FakeTokenProvider::signalAuthFailure()
{
    ++authFailureCount;
    co_return;
}

} // namespace keldra::test
