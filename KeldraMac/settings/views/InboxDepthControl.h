#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QSlider;

namespace keldra {

class APIClient;
class InboxDepthSetting;

// The inbox depth as a slider from 1000 to 10000 emails in steps of 1000, with its value, the
// explanation and the failure of the last change. A release sends the new depth; without a client
// the slider only shows where it was dragged.
class InboxDepthControl : public QWidget {
    Q_OBJECT

public:
    InboxDepthControl(InboxDepthSetting& setting, std::shared_ptr<APIClient> client, QWidget* parent = nullptr);

    QSlider& slider() const { return *slider_; }
    QString valueText() const;

private:
    QHBoxLayout* headRow();
    void render();
    int shownDepth() const;
    void release();

    InboxDepthSetting& setting_;
    std::shared_ptr<APIClient> client_;
    std::optional<double> dragging_;
    QLabel* title_;
    QLabel* value_;
    QSlider* slider_;
    QLabel* explanation_;
    QLabel* error_;
};

} // namespace keldra
