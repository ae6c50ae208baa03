#pragma once

#include <QLabel>
#include <QString>

#include <optional>

namespace keldra {

// The slash command a sent message began with, as a small capsule ("/catchup"): white over the
// user's dark bubble, blue elsewhere.
class CommandChip : public QLabel {
    Q_OBJECT

public:
    // A sent message taken apart: the lower-cased command and the text after it, trimmed.
    struct Split {
        QString command;
        QString rest;
        bool operator==(const Split&) const = default;
    };

    CommandChip(QString command, bool onDark, QWidget* parent = nullptr);

    const QString& command() const { return command_; }
    bool onDark() const { return onDark_; }

    // Only a message that starts with "/" and a command of the built-in skills (of the chat or the
    // document surface) splits; skills the backend adds never make a chip.
    static std::optional<Split> split(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QString command_;
    bool onDark_;
};

} // namespace keldra
