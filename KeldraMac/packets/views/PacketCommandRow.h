#pragma once

#include "api/models/PacketDocument.h"

#include <QWidget>

class QPushButton;

namespace keldra {

// One coding agent's command with a Copy button that reads "Copied" for two seconds.
class PacketCommandRow : public QWidget {
    Q_OBJECT

public:
    PacketCommandRow(PacketAgent agent, QString command, QWidget* parent = nullptr);

    const QString& command() const { return command_; }
    bool isCopied() const { return copied_; }
    QPushButton* copyButton() const { return copyButton_; }
    void copy();

private:
    void setCopied(bool copied);

    PacketAgent agent_;
    QString command_;
    bool copied_ = false;
    QPushButton* copyButton_;
};

} // namespace keldra
