#pragma once

#include "core/Error.h"

#include <QString>

namespace keldra {

// Why an entry of the notebook setup was refused; the sentence names what the user entered.
class NotebookSetupError : public Error {
public:
    enum class Kind { invalidPackage, invalidHost, invalidPort, localPortTaken };

    static NotebookSetupError invalidPackage(QString entered);
    static NotebookSetupError invalidHost(QString entered);
    static NotebookSetupError invalidPort(qint64 port);
    static NotebookSetupError localPortTaken(qint64 localPort);

    Kind kind() const { return kind_; }
    QString errorDescription() const;
    QString userMessage() const override { return errorDescription(); }

    bool operator==(const NotebookSetupError& other) const
    {
        return kind_ == other.kind_ && text_ == other.text_ && number_ == other.number_;
    }

private:
    NotebookSetupError(Kind kind, QString text, qint64 number);

    Kind kind_;
    QString text_;
    qint64 number_ = 0;
};

} // namespace keldra
