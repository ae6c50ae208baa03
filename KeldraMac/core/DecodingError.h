#pragma once

#include "Error.h"

#include <QString>

namespace keldra {

// A value that could not be read from JSON. Its texts name keys and types, never input bytes.
class DecodingError : public Error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, QString codingPath, QString debugDescription);

    Kind kind() const { return kind_; }
    QString codingPath() const { return codingPath_; }
    QString debugDescription() const { return debugDescription_; }

    // "keyNotFound at \"items.0\": No value associated with key \"id\"."
    QString description() const;
    QString userMessage() const override;

    static DecodingError keyNotFound(const QString& codingPath, const QString& key);
    static DecodingError typeMismatch(const QString& codingPath, const QString& expectedType);
    static DecodingError dataCorrupted(const QString& codingPath, const QString& debugDescription);

private:
    Kind kind_;
    QString codingPath_;
    QString debugDescription_;
};

} // namespace keldra
