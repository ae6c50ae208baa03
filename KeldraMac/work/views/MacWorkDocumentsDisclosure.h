#pragma once

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace keldra {

// Shows or hides a work card's documents: a chevron that turns down while they show, and how
// many there are.
class MacWorkDocumentsDisclosure : public QAbstractButton {
    Q_OBJECT
    // Read by assistive tools as the disclosure's expanded state.
    Q_PROPERTY(bool open READ isExpanded CONSTANT)

public:
    MacWorkDocumentsDisclosure(int count, bool isExpanded, bool isSelected, std::function<void()> onToggle,
                               QWidget* parent = nullptr);

    bool isExpanded() const { return isExpanded_; }
    // The chevron's turn, in degrees: 90 while expanded, on its way there after a toggle.
    qreal chevronAngle() const { return angle_; }
    // Turns the chevron from where it stood before the toggle that made this disclosure.
    void turnFromPreviousState();
    // "1 document", "3 documents".
    static QString countText(int count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isExpanded_;
    bool isSelected_;
    qreal angle_;
};

} // namespace keldra
