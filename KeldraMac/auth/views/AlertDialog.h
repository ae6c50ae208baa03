#pragma once

#include <QMessageBox>

#include <functional>
#include <optional>

namespace keldra {

// The page's alerts: a title, a plain-text message, an optional destructive action and a closing
// button. Shown without a modal loop; the alert deletes itself when closed. Its callbacks run on
// the next turn of the event loop after it closed, and not at all once the parent is gone.
class AlertDialog {
public:
    struct Spec {
        QString objectName;
        QString title;
        QString message;
        // The destructive button's title; none for an alert with only the closing button.
        std::optional<QString> action;
        QString closeTitle = QStringLiteral("Cancel");
        // Runs before onDismiss when the action's button closed the alert.
        std::function<void()> onAction;
        // Runs after any button, or Escape, closed the alert.
        std::function<void()> onDismiss;
    };

    static QMessageBox* open(QWidget* parent, Spec spec);
};

} // namespace keldra
