#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace keldra::assistant_terminal_hand_off {

// How saving the setup script went.
struct Outcome {
    enum class Kind { saved, failed, cancelled };
    Kind kind = Kind::cancelled;
    // The file written, or the sentence for the user.
    QString text;
    bool operator==(const Outcome&) const = default;
};

// Writes the script whole or not at all, runnable by its owner only from its first byte.
Outcome write(const QString& path, const QString& script);
// Asks where to save it (in Downloads first), writes it and shows it in the file manager.
QCoro::Task<Outcome> saveAndReveal(QString script, QString suggestedName, QWidget* parent);

} // namespace keldra::assistant_terminal_hand_off
