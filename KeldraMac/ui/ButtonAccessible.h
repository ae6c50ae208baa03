#pragma once

#include "ui/ScrollAwareAccessible.h"

class QAbstractButton;
struct QMetaObject;

namespace keldra {

// What assistive technology reads of a button of ours that draws its own face: one button, named by
// its accessible name or else by what its face shows, with nothing inside it (the face's parts are
// not controls of their own). Qt reads every checkable button as a check box; these stay buttons,
// and say pressed, checked, selected (a bool property "selected"), their value (a string property
// "value", also read at the head of the description) and, for a button that discloses a part (a
// bool property "open"), expanded or collapsed.
// Scrolled out of view, they read offscreen.
class ButtonAccessible : public ScrollAwareAccessible {
public:
    // A page tab (one of a tab bar's) reads as selected while it is checked.
    explicit ButtonAccessible(QAbstractButton* button, QAccessible::Role role = QAccessible::Button);

    // Makes the buttons of exactly this class read through ButtonAccessible, in the role (a section
    // header that folds its section reads as a heading); once per class is enough.
    static void describe(const QMetaObject& buttonClass, QAccessible::Role role = QAccessible::Button);
    // Makes this one button read through ButtonAccessible, whatever its class.
    static void describe(QAbstractButton& button);

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

private:
    QAbstractButton* button() const;
    QString descriptionWithValue() const;
    bool valueRepeatsState(const QString& value) const;
};

} // namespace keldra
