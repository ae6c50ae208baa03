/*
 * Compares every toggle with the state the owner wants and turns a mismatch into a click.
 */
#include "ui/OwnerCheckedButton.h"

#include <QAbstractButton>
#include <QSignalBlocker>

namespace keldra {

void takeAccessibleToggleAsClick(QAbstractButton& button, std::function<bool()> ownerChecked)
{
    QObject::connect(&button, &QAbstractButton::toggled, &button, [&button, ownerChecked = std::move(ownerChecked)](bool checked) {
        if (checked == ownerChecked())
            return;
        {
            // Blocked so that putting the state back does not re-enter this handler; the scope
            // ends before click(), whose signals must get out.
            const QSignalBlocker quiet(&button);
            button.setChecked(!checked);
        }
        button.click();
    });
}

} // namespace keldra
