#pragma once

#include "core/Error.h"

#include <QString>
#include <QStringList>

namespace keldra {

// Why a dropped folder or file cannot be linked as work; userMessage() is the sentence shown.
class WorkLinkError : public Error {
public:
    enum class Kind { unreadable, severalChanges, noWork, unsupported };

    static WorkLinkError unreadable(QString name) { return {Kind::unreadable, {std::move(name)}}; }
    static WorkLinkError severalChanges(QStringList names) { return {Kind::severalChanges, std::move(names)}; }
    static WorkLinkError noWork(QString name) { return {Kind::noWork, {std::move(name)}}; }
    static WorkLinkError unsupported() { return {Kind::unsupported, {}}; }

    Kind kind() const { return kind_; }
    // The item's name, or the sorted change names.
    const QStringList& names() const { return names_; }
    QString userMessage() const override;

    bool operator==(const WorkLinkError& other) const { return kind_ == other.kind_ && names_ == other.names_; }

private:
    WorkLinkError(Kind kind, QStringList names) : kind_(kind), names_(std::move(names)) {}

    Kind kind_;
    QStringList names_;
};

} // namespace keldra
