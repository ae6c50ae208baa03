#pragma once

#include "Error.h"

#include <QString>

namespace keldra {

// A value that could not be read from JSON. An input value the error quotes (an unknown variant's
// name, say) is kept apart so that logged descriptions never carry it.
class DecodingError : public Error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, QString codingPath, QString debugDescription, QString quotedInput = {});

    Kind kind() const { return kind_; }
    QString codingPath() const { return codingPath_; }
    // The full text, with the quoted input: "unknown ServiceCommand ping".
    QString debugDescription() const { return debugDescription_ + quotedInput_; }

    // For logs: "keyNotFound at \"items.0\": No value associated with key \"id\".", with any quoted
    // input replaced by "(value withheld)".
    QString description() const;
    // As description(), with the quoted input where it stands: for this machine's console only.
    QString descriptionWithInput() const;
    const QString& quotedInput() const { return quotedInput_; }
    // The same error found one level deeper, under this key.
    DecodingError nested(const QString& key) const;
    QString userMessage() const override;

    static DecodingError keyNotFound(const QString& codingPath, const QString& key);
    static DecodingError typeMismatch(const QString& codingPath, const QString& expectedType);
    static DecodingError dataCorrupted(const QString& codingPath, const QString& debugDescription,
                                       const QString& quotedInput = {});

private:
    // The description up to where a quoted input would follow.
    QString descriptionLead() const;

    Kind kind_;
    QString codingPath_;
    QString debugDescription_;
    QString quotedInput_;
};

} // namespace keldra
