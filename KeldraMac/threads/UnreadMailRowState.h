#pragma once

#include "api/models/APIThreadIncomingMessage.h"

#include <QString>

#include <optional>

namespace keldra {

// What one new-email row shows and what its More/Less button does, apart from the widget.
class UnreadMailRowState {
public:
    // What a press of the More/Less button asks of the row.
    enum class Toggle { fold, expand, read };

    bool expanded() const { return expanded_; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }
    const std::optional<QString>& body() const { return body_; }

    // Folds an open row; opens one whose body is held; otherwise starts a read (loading, no
    // failure shown) that finishRead ends.
    Toggle toggle();
    // An absent or empty body is a failure: the row stays folded and says so.
    void finishRead(std::optional<QString> result);

    // The body when open, else the trimmed snippet, the subject, or "Email".
    QString displayText(const APIThreadIncomingMessage& message) const;
    QString buttonTitle() const;

private:
    bool expanded_ = false;
    std::optional<QString> body_;
    bool loading_ = false;
    bool failed_ = false;
};

} // namespace keldra
