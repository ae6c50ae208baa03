#pragma once

#include "core/Error.h"

namespace keldra {

// Why a chosen file cannot be imported; the sentence starts with the file's name.
class ImportIntakeError : public Error {
public:
    enum class Kind { directory, unsupported, tooLarge, empty, notUTF8, unreadable };

    ImportIntakeError(Kind kind, QString name, qint64 limit = 0)
        : kind_(kind), name_(std::move(name)), limit_(kind == Kind::tooLarge ? limit : 0)
    {
    }

    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    // The size limit in bytes, for tooLarge.
    qint64 limit() const { return limit_; }
    QString userMessage() const override;

    bool operator==(const ImportIntakeError& other) const
    {
        return kind_ == other.kind_ && name_ == other.name_ && limit_ == other.limit_;
    }

private:
    Kind kind_;
    QString name_;
    qint64 limit_;
};

} // namespace keldra
