#pragma once

#include "api/models/APIThreadUserUpdate.h"

#include <QAbstractButton>

#include <functional>

class QVBoxLayout;

namespace keldra {

// An update the user wrote on a Thread: a green card with its title, preview and date.
// The whole card is one button; the owner opens the update's note.
class ThreadUserUpdateCard : public QAbstractButton {
    Q_OBJECT

public:
    ThreadUserUpdateCard(APIThreadUserUpdate update, std::function<void()> onOpen, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addHeader(const APIThreadUserUpdate& update, QVBoxLayout& stack);

    QWidget* content_ = nullptr;
};

} // namespace keldra
