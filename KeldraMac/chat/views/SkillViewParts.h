#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QKeyEvent;
class QLabel;
class QWidget;

namespace keldra::skill_view_parts {

// A clickable row without any button chrome: its children draw it, over an optional rounded fill
// asked for at each paint so that it follows the appearance. The whole rectangle takes clicks.
class PlainRowButton : public QAbstractButton {
public:
    explicit PlainRowButton(QWidget* parent, std::function<QColor()> fill = {}, qreal radius = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> fill_;
    qreal radius_;
};

// A plain-text label inside a clickable row: clicks go through to the row, and it draws in its own
// text colour rather than the row button's.
QLabel* rowLabel(const QString& objectName, const QFont& font, QWidget* row);
// Escape runs the cancel action when there is one; tells whether it took the key.
bool cancelOnEscape(const QKeyEvent& event, const std::function<void()>& cancel);
// Draws a push button at the small control size.
void makeSmallControl(QWidget& button);

} // namespace keldra::skill_view_parts
