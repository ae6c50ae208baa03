#pragma once

#include "api/models/ActionOutcome.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace keldra {

class StatusDot;

// What carrying out an action made: a title with a status dot, what happens next, a note while the
// backend is still recording it, and "Back", "Create another" and a button that opens the result
// at the provider. It calls only its callbacks.
class ActionOutcomeView : public QWidget {
    Q_OBJECT

public:
    struct Face {
        QString title;
        std::optional<QString> detail;
        // The open button's title; none without an address that may be opened.
        std::optional<QString> openTitle;
    };

    // Without onAnother there is no "Create another".
    ActionOutcomeView(ActionOutcome outcome, std::function<void(const QUrl&)> onOpen, std::function<void()> onDone,
                      std::function<void()> onAnother = {}, QWidget* parent = nullptr);

    // The title, detail and open button the outcome's provider object calls for.
    static Face face(const ActionOutcome& outcome);
    // The object's address when it parses and is a web address; nothing else is opened.
    static std::optional<QUrl> openableAddress(const ActionOutcome& outcome);
    // The backend made the object but has not finished its own record of it.
    static bool isPending(const ActionOutcome& outcome);

    StatusDot* statusDot() const { return dot_; }

private:
    StatusDot* dot_;
};

} // namespace keldra
