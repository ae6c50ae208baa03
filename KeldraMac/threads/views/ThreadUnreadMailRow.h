#pragma once

#include "api/models/APIThreadIncomingMessage.h"
#include "threads/UnreadMailRowState.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace keldra {

// One new email of a Thread, hung on the timeline's connector: sender, "New" mark, date, an
// optional remove button and a one-line preview. "More" reads the whole email through loadBody
// and shows it; "Less" folds it again. What opening, reading and removing mean is the caller's.
class ThreadUnreadMailRow : public QWidget {
    Q_OBJECT

public:
    using LoadBody = std::function<QCoro::Task<std::optional<QString>>()>;

    ThreadUnreadMailRow(APIThreadIncomingMessage message, LoadBody loadBody, std::function<void()> onOpen,
                        std::function<void()> onRemove, QWidget* parent = nullptr);

    const APIThreadIncomingMessage& message() const { return message_; }
    const UnreadMailRowState& state() const { return state_; }
    // The message turned new or seen on the backend's side; the row keeps its open body.
    void setMessageState(APIThreadIncomingMessage::State state);
    QString displayText() const { return state_.displayText(message_); }

    // The action of the More/Less button.
    void toggle();

signals:
    // A body read has ended, with or without a body.
    void bodyReadEnded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    void loadFullBody();
    void refresh();

    APIThreadIncomingMessage message_;
    LoadBody loadBody_;
    std::function<void()> onOpen_;
    std::function<void()> onRemove_;
    UnreadMailRowState state_;
    QWidget* card_ = nullptr;
    QLabel* text_ = nullptr;
    QToolButton* more_ = nullptr;
    QLabel* failure_ = nullptr;
    QLabel* newMark_ = nullptr;
};

} // namespace keldra
