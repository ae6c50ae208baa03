#pragma once

#include <QWidget>

namespace keldra {

// The screen while the sign-in state restores: the logo centred above a white spinner on the
// launch green; the whole screen moves the window.
class MacLaunchLoadingView : public QWidget {
    Q_OBJECT

public:
    explicit MacLaunchLoadingView(QWidget* parent = nullptr);

    // Draws the logo on a worker while start-up builds the window this view opens.
    static void drawLogoAhead();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace keldra
