#pragma once

#include "settings/views/MacSettingsView.h"

#include <QPointer>
#include <QWidget>

namespace keldra {

class Navigation;

// Lies over its host while a settings section is open: dims the host, centres the settings panel
// below a strip that still moves the window, closes the settings on Escape or a click on the dimmed
// area, and gives the keyboard focus back when it goes. The overlay covers its parent widget and
// follows its size.
class MacSettingsOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int sidebarInset = 80;
    static constexpr int dragStripHeight = 52;

    // besideSidebar: the host is the main window, whose expanded sidebar stays uncovered on the
    // leading side.
    MacSettingsOverlay(Navigation& navigation, bool besideSidebar, MacSettingsView::PageFactory pageFactory,
                       QWidget* parent);

    bool besideSidebar() const { return besideSidebar_; }
    MacSettingsView* panel() const { return panel_; }
    // Where the overlay starts from the host's leading edge once a sidebar change has eased in.
    int leadingInset() const;
    void close();

    // Appears over its host with a fade, as it leaves: the host's settings section opening and
    // closing calls these. Leaving, it lets clicks through and deletes itself once faded out.
    void present();
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followParent();
    void sidebarCollapsedChanged();
    void layoutPanel();
    void rememberFocus();
    void restoreFocus();

    Navigation& navigation_;
    QPointer<QWidget> focusBeforeOpening_;
    bool besideSidebar_;
    qreal shownInset_ = 0;
    MacSettingsView* panel_;
};

} // namespace keldra
