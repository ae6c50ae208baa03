#pragma once

#include "api/models/APIThreadUserUpdate.h"

#include <QAbstractButton>

#include <functional>

namespace keldra {

// An update the user wrote on the Thread: a green card beside the rail with its title and preview.
// The whole card is one button; the owner opens the update's note.
class ThreadUserUpdateRow : public QAbstractButton {
    Q_OBJECT

public:
    ThreadUserUpdateRow(APIThreadUserUpdate update, std::function<void()> onOpen, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class QWidget* card_ = nullptr;
};

} // namespace keldra
