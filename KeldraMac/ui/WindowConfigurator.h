#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace keldra {

// Gives a top-level window the program's chrome: no system title bar (the content reaches the top
// edge), the close, minimise and zoom buttons at fixed places, and resizing from its edges, which
// the system frame would otherwise provide. The buttons are placed again whenever the window
// resizes, is shown or gains or loses focus.
class WindowConfigurator : public QObject {
    Q_OBJECT

public:
    static constexpr int buttonXs[] = {10, 30, 50};
    static constexpr int buttonTop = 21;
    static constexpr int buttonSize = 12;
    static constexpr int resizeBorder = 6;

    explicit WindowConfigurator(QWidget* window);

    // Idempotent; true when it changed the window's flags.
    static bool applyChrome(QWidget* window);
    // The close, minimise and zoom buttons, in that order (created on first use).
    QList<QWidget*> buttons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeButtons();
    void positionButtons();
    bool handleEdgeEvent(QEvent* event);
    Qt::Edges edgesAt(QPointF position) const;

    QPointer<QWidget> window_;
    QList<QPointer<QWidget>> buttons_;
};

} // namespace keldra
