/*
 * Turns the reason a file was turned away into one sentence that starts with the file's name,
 * choosing the wording by kind.
 */
#include "imports/ImportIntakeError.h"

#include "platform/FileTypes.h"

namespace keldra {

QString ImportIntakeError::userMessage() const
{
    switch (kind_) {
    case Kind::directory:
        return name_ + QStringLiteral(" is a folder. Choose the files inside it instead.");
    case Kind::unsupported:
        return name_
            + QStringLiteral(" isn't a supported file. Import recordings, Markdown or text notes, PDF or Word "
                             "documents, or VTT/SRT transcriptions.");
    case Kind::tooLarge:
        // The limit is meaningful only here, as the constructor zeroes it for every other kind.
        return name_ + QStringLiteral(" is larger than the ") + FileTypes::byteCountText(limit_)
            + QStringLiteral(" limit.");
    case Kind::empty:
        return name_ + QStringLiteral(" is empty.");
    case Kind::notUTF8:
        return name_ + QStringLiteral(" isn't UTF-8 text. Save it as UTF-8 and import it again.");
    case Kind::unreadable:
        // Leaves the switch for the general sentence, so every path returns text.
        break;
    }
    return name_ + QStringLiteral(" couldn't be read.");
}

} // namespace keldra
