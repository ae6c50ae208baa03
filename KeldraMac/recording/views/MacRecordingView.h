#pragma once

#include <QWidget>

namespace keldra {

// The screen of the running recording. It lives for the whole recording, also while another tab is
// shown; isActive tells it whether its tab is the one showing.
class MacRecordingView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive)

public:
    explicit MacRecordingView(bool isActive, QWidget* parent = nullptr);

    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive) { isActive_ = isActive; }

private:
    bool isActive_;
};

} // namespace keldra
