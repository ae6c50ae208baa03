/*
 * Builds decoding errors and their texts for logs, the local console and the user. The factories
 * set the kind and path at the point of failure, and nested extends the path as the error passes
 * outward. Quoted input stays in a field of its own until a text asks for it.
 */
#include "DecodingError.h"

namespace keldra {

DecodingError::DecodingError(Kind kind, QString codingPath, QString debugDescription, QString quotedInput)
    : kind_(kind), codingPath_(std::move(codingPath)), debugDescription_(std::move(debugDescription)),
      quotedInput_(std::move(quotedInput))
{
}

QString DecodingError::descriptionLead() const
{
    // Indexed by the kind's number, so the order must match the Kind enum.
    static const char* const names[] = {"typeMismatch", "valueNotFound", "keyNotFound", "dataCorrupted"};
    QString text = QString::fromLatin1(names[int(kind_)]);
    if (!codingPath_.isEmpty())
        text += QStringLiteral(" at \"%1\"").arg(codingPath_);
    return text + QStringLiteral(": ") + debugDescription_;
}

QString DecodingError::description() const
{
    return quotedInput_.isEmpty() ? descriptionLead() : descriptionLead() + QStringLiteral("(value withheld)");
}

QString DecodingError::descriptionWithInput() const
{
    return descriptionLead() + quotedInput_;
}

DecodingError DecodingError::nested(const QString& key) const
{
    // Keys are put in front: an error at "id" nested under "0" and then "items" ends at
    // "items.0.id". An empty path becomes just the key.
    const QString path = codingPath_.isEmpty() ? key : key + u'.' + codingPath_;
    return DecodingError(kind_, path, debugDescription_, quotedInput_);
}

QString DecodingError::userMessage() const
{
    // Carries neither path nor input; only missing data is told apart from malformed data.
    switch (kind_) {
    case Kind::keyNotFound:
    case Kind::valueNotFound:
        return QStringLiteral("The data couldn’t be read because it is missing.");
    case Kind::typeMismatch:
    case Kind::dataCorrupted:
        break;
    }
    return QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
}

DecodingError DecodingError::keyNotFound(const QString& codingPath, const QString& key)
{
    return {Kind::keyNotFound, codingPath, QStringLiteral("No value associated with key \"%1\".").arg(key)};
}

DecodingError DecodingError::typeMismatch(const QString& codingPath, const QString& expectedType)
{
    return {Kind::typeMismatch, codingPath, QStringLiteral("Expected to decode %1.").arg(expectedType)};
}

DecodingError DecodingError::dataCorrupted(const QString& codingPath, const QString& debugDescription,
                                           const QString& quotedInput)
{
    return {Kind::dataCorrupted, codingPath, debugDescription, quotedInput};
}

} // namespace keldra
