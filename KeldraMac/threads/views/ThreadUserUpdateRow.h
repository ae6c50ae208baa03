#pragma once

#include "api/models/APIThreadUserUpdate.h"

#include <QWidget>

#include <functional>

namespace keldra {

class ThreadUserUpdateCard;

// A user update in the timeline: its card beside the rail, a green ring over a line.
class ThreadUserUpdateRow : public QWidget {
    Q_OBJECT

public:
    ThreadUserUpdateRow(APIThreadUserUpdate update, std::function<void()> onOpen, QWidget* parent = nullptr);

    ThreadUserUpdateCard* card() const { return card_; }

private:
    ThreadUserUpdateCard* card_ = nullptr;
};

} // namespace keldra
