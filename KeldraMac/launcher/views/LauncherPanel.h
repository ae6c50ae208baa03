#pragma once

#include "launcher/LauncherPresenting.h"
#include "launcher/views/LauncherModeMenu.h"
#include "launcher/views/LauncherServices.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace keldra {

class LauncherController;

// The launcher's window: a frameless, translucent tool window over the others, 680 by 580, never a
// main window. It draws one card 640 wide, 20 below its top, holding the displayed mode's view (or
// the sign-in row), made anew for each showing. Keys it takes before the focused field: Ctrl+K and
// Ctrl+F (Search), Ctrl+N (Create New), Ctrl+1 to Ctrl+9 (a scope, in Search only), Tab and
// Shift+Tab (scopes), then the mode's own keys, then Escape. A click beside the card and losing activation close it.
class LauncherPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize size{680, 580};
    static constexpr int cardWidth = 640;
    static constexpr int cardTop = 20;
    // Room around the card for its shadows.
    static constexpr int shadowMargin = 10;
    static constexpr const char* panelProperty = "keldraLauncherPanel";
    // No Linux desktop offers less transparency: the program's own default asks for it.
    static constexpr const char* reduceTransparencyKey = "keldra.reduceTransparency";

    LauncherPanel(LauncherController& launcher, LauncherServices services, QWidget* parent = nullptr);
    ~LauncherPanel() override;

    LauncherModeView* content() const { return content_; }
    QWidget* card() const { return card_; }
    qreal surfaceOpacity() const;
    // The card is a little see-through over a compositor, opaque where the user asks for less
    // transparency or the desktop for more contrast, or without a compositor.
    static qreal cardOpacity(bool reduceTransparency, bool moreContrast, bool compositing);
    // The card's two shadows for a card of the size, drawn once per size into an image that reaches
    // shadowMargin beyond it: 12 % black spread over 6 and 3 below, 8 % black over 1 and half a
    // point below. They lie only outside its shape, beside a card that lets what is beneath show.
    static const QImage& cardShadow(QSize card, qreal ratio);
    // Whether a Ctrl key the panel takes: K, F, N and 1 to 9.
    static bool takesControlKey(int key);
    bool handleKey(QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int signInContent = -1;

    bool signedIn() const;
    // The card's content fades out as what it is to show now fades in.
    void replaceContent();
    // The shown mode's view starts over in place, when it can: a showing then makes no widgets.
    bool startOver();
    void rebuild();
    // Whether the card can be see-through, read at each showing and when the contrast changes.
    void readSurface();
    // The card's entrance as the launcher opens, and its fade as it closes.
    void enter();
    void leave();
    void fitCard();
    void applyMask();
    bool ownsWidget(QObject* object) const;

    LauncherController& launcher_;
    LauncherServices services_;
    QWidget* card_;
    QPointer<LauncherModeView> content_;
    bool compositing_ = true;
};

// Places and shows the panel for the controller, and orders it out a moment after the launcher
// closes so the card's closing fade can play; a showing within that moment keeps it up.
class LauncherPanelPresenter : public QObject, public LauncherPresenting {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds orderOutDelay{170};
    // Runs the step after the delay on the context's thread; the default is a single-shot timer.
    using Schedule = std::function<void(std::chrono::milliseconds, QObject* context, std::function<void()>)>;

    LauncherPanelPresenter(LauncherController& launcher, LauncherServices services, Schedule schedule = {},
                           QObject* parent = nullptr);
    ~LauncherPanelPresenter() override;

    // The panel's frame on a screen's available area: centred, its top 22 % down, raised by 20.
    static QRect frame(const QRect& available);
    LauncherPanel* panel() const { return panel_.get(); }

    void show() override;
    void hide() override;

private:
    LauncherController& launcher_;
    LauncherServices services_;
    Schedule schedule_;
    std::unique_ptr<LauncherPanel> panel_;
    // Grows at every show and hide, so only the last hide's order-out acts.
    quint64 generation_ = 0;
    quint32 usedPressTime_ = 0;
};

} // namespace keldra
