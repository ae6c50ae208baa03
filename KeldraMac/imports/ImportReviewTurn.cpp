#include "imports/ImportReviewTurn.h"

#include <QCoroSignal>

namespace keldra {

ImportReviewTurn::ImportReviewTurn(std::shared_ptr<ImportReviewTurn> before)
    : before_(before && !before->hasEnded() ? std::move(before) : nullptr)
{
}

QCoro::Task<void> ImportReviewTurn::waitForBefore()
{
    // Held while waited for, and let go after, so that a long line of turns keeps only its last.
    const std::shared_ptr<ImportReviewTurn> before = std::exchange(before_, nullptr);
    if (before && !before->hasEnded())
        co_await qCoro(before.get(), &ImportReviewTurn::ended);
}

void ImportReviewTurn::end()
{
    if (ended_)
        return;
    ended_ = true;
    emit ended();
}

} // namespace keldra
