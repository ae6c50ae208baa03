/*
 * Keeps the state behind one row's button: toggle answers what the press means, and after a read
 * the caller must hand the outcome to finishRead, which ends the loading state. A body once read
 * is kept through folding, so opening the row again needs no second read.
 */
#include "UnreadMailRowState.h"

namespace keldra {

UnreadMailRowState::Toggle UnreadMailRowState::toggle()
{
    if (expanded_) {
        expanded_ = false;
        return Toggle::fold;
    }
    if (body_) {
        expanded_ = true;
        return Toggle::expand;
    }
    loading_ = true;
    failed_ = false;
    return Toggle::read;
}

void UnreadMailRowState::finishRead(std::optional<QString> result)
{
    loading_ = false;
    if (result && !result->isEmpty()) {
        body_ = std::move(result);
        expanded_ = true;
    } else {
        failed_ = true;
    }
}

QString UnreadMailRowState::displayText(const APIThreadIncomingMessage& message) const
{
    if (expanded_ && body_)
        return *body_;
    if (message.snippet) {
        // A snippet of nothing but spaces counts as absent and falls through to the subject.
        const QString snippet = message.snippet->trimmed();
        if (!snippet.isEmpty())
            return snippet;
    }
    if (message.subject)
        return *message.subject;
    return QStringLiteral("Email");
}

QString UnreadMailRowState::buttonTitle() const
{
    if (expanded_)
        return QStringLiteral("Less");
    if (loading_)
        return QStringLiteral("Loading…");
    return QStringLiteral("More");
}

} // namespace keldra
