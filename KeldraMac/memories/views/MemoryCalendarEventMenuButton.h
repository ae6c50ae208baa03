#pragma once

#include <QToolButton>

#include <functional>

class QMenu;

namespace keldra {

// The face of the calendar event row and chip: a calendar symbol, one line of text and, for an
// automatic link, an "AUTO" badge, in light grey until an event is linked and mid grey after. A
// click opens the menu the owner fills at that moment.
class MemoryCalendarEventMenuButton : public QToolButton {
    Q_OBJECT

public:
    MemoryCalendarEventMenuButton(const QString& identifier, std::function<void(QMenu&)> fillMenu,
                                  QWidget* parent = nullptr);

    void setFace(const QString& text, bool isLinked, bool isAutomatic);
    bool isLinked() const { return isLinked_; }
    bool showsAutoBadge() const { return isAutomatic_; }
    // The text as painted: elided when the button is narrower than its size hint.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    qreal badgeWidth() const;
    qreal textRoom() const;

    bool isLinked_ = false;
    bool isAutomatic_ = false;
};

} // namespace keldra
