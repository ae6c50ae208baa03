#pragma once

#include "app/MacTab.h"

#include <QAbstractButton>
#include <QPoint>

class QVariantAnimation;

namespace keldra {

class MacTabBarButton;

// One tab of the tab bar: the section's symbol (or the recording dot), the title and the close
// button, sized by the bar. Pressing and moving it past the drag distance starts a reordering
// drag, which it reports to the bar instead of clicking.
class MacTabBarTab : public QAbstractButton {
    Q_OBJECT

public:
    // What the bar derives for the tab each time it draws.
    struct Look {
        bool active = false;
        bool hovered = false;
        bool recording = false;
        bool dragged = false;
        bool closable = false;
        bool pulse = false;

        bool operator==(const Look&) const = default;
    };

    static constexpr int tabHeight = 38;
    // Wider than this the tab shows its title; wider than symbolThreshold, its section's symbol.
    static constexpr int titleThreshold = 80;
    static constexpr int symbolThreshold = 48;

    explicit MacTabBarTab(QString tabId, QWidget* parent = nullptr);

    const QString& tabId() const { return tabId_; }
    const MacTab& tab() const { return tab_; }
    void setTab(const MacTab& tab);
    const Look& look() const { return look_; }
    void setLook(const Look& look);
    void setTabWidth(int width);

    bool showsTitle() const { return width() > titleThreshold; }
    bool showsSymbol() const { return !look_.recording && width() > symbolThreshold; }
    bool showsDot() const { return look_.recording; }
    // "Recording…" for the recording tab, else the title, else the section's default title.
    QString shownTitle() const;
    QColor titleColor() const;
    // 0.4 while dragged.
    double drawnOpacity() const { return look_.dragged ? 0.4 : 1.0; }
    MacTabBarButton* closeButton() const { return close_; }

    static QString symbolName(MacSection section);
    static QString defaultTitle(MacSection section);

signals:
    void hoverChanged(bool hovered);
    void closeRequested();
    void dragStarted();
    void dragMoved(QPoint globalPosition);
    // Released: a drop on the bar or an end elsewhere, as the bar decides.
    void dragEnded(QPoint globalPosition);
    void dragCancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int padding() const { return showsTitle() ? 12 : 6; }
    int spacing() const { return showsTitle() ? 6 : 0; }
    int markWidth() const;
    void placeCloseButton();
    void followPulse();
    void endDrag();

    QString tabId_;
    MacTab tab_;
    Look look_;
    MacTabBarButton* close_;
    QVariantAnimation* pulse_ = nullptr;
    double dotOpacity_ = 1.0;
    std::optional<QPoint> pressPosition_;
    bool dragging_ = false;
};

} // namespace keldra
