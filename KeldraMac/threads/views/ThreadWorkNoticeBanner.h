#pragma once

#include "threads/ThreadWorkLinkController.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace keldra {

// The one line that tells how the last link or unlink went, until the user dismisses it.
class ThreadWorkNoticeBanner : public QWidget {
    Q_OBJECT

public:
    using WorkNotice = ThreadWorkLinkController::WorkNotice;

    explicit ThreadWorkNoticeBanner(std::function<void()> onDismiss, QWidget* parent = nullptr);

    // Hidden without a notice.
    void setNotice(const std::optional<WorkNotice>& notice);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onDismiss_;
    QLabel* symbol_;
    QLabel* text_;
    bool isError_ = false;
};

} // namespace keldra
