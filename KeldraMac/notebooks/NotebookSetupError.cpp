/*
 * Builds the refusals of the notebook setup through one named factory per kind and turns each into
 * the sentence shown to the user. A refusal carries either the entered text or the port number,
 * and the kind decides which of the two the sentence reads.
 */
#include "notebooks/NotebookSetupError.h"

namespace keldra {

NotebookSetupError::NotebookSetupError(Kind kind, QString text, qint64 number)
    : kind_(kind), text_(std::move(text)), number_(number)
{
}

NotebookSetupError NotebookSetupError::invalidPackage(QString entered)
{
    return {Kind::invalidPackage, std::move(entered), 0};
}

NotebookSetupError NotebookSetupError::invalidHost(QString entered)
{
    return {Kind::invalidHost, std::move(entered), 0};
}

NotebookSetupError NotebookSetupError::invalidPort(qint64 port)
{
    return {Kind::invalidPort, {}, port};
}

NotebookSetupError NotebookSetupError::localPortTaken(qint64 localPort)
{
    return {Kind::localPortTaken, {}, localPort};
}

QString NotebookSetupError::errorDescription() const
{
    // Made for every kind but used by the two text ones; a port refusal holds empty text and reads
    // number_ instead.
    const QString quoted = QStringLiteral("\u201C") + text_ + QStringLiteral("\u201D");
    switch (kind_) {
    case Kind::invalidPackage:
        return quoted + QStringLiteral(" is not a pip requirement.");
    case Kind::invalidHost:
        return quoted + QStringLiteral(" is not a hostname.");
    case Kind::invalidPort:
        return QString::number(number_) + QStringLiteral(" is not a port.");
    case Kind::localPortTaken:
        return QStringLiteral("Another tunnel already uses local port ") + QString::number(number_)
            + QStringLiteral(".");
    }
    // Reached by no listed kind; it gives the function a result on every path.
    return {};
}

} // namespace keldra
