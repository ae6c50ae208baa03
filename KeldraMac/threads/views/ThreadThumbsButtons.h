#pragma once

#include "api/models/SuccessSignalDirection.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace keldra {

// A thumbs-up and thumbs-down pair for the Thread's latest item. The chosen direction is drawn
// filled in the accent colour; a tap only calls onTap, and the owner passes the new direction back.
class ThreadThumbsButtons : public QWidget {
    Q_OBJECT

public:
    enum class Style { glass, toolbar };

    ThreadThumbsButtons(std::optional<SuccessSignalDirection> direction, Style style,
                        std::function<void(SuccessSignalDirection)> onTap, QWidget* parent = nullptr);

    std::optional<SuccessSignalDirection> direction() const { return direction_; }
    void setDirection(std::optional<SuccessSignalDirection> direction);

private:
    void redraw();

    std::optional<SuccessSignalDirection> direction_;
    Style style_;
    std::function<void(SuccessSignalDirection)> onTap_;
};

} // namespace keldra
