/*
 * Joins a block's runs into the text that copying gives, words the label of a folded region, and
 * hashes pictures and runs. The joined text has the same offsets that a display range of the block
 * uses.
 */
#include "email/EmailDocument.h"

#include <QHashFunctions>

namespace keldra {

QString EmailBlock::plainText() const
{
    QString text;
    for (const EmailInline& run : inlines)
        text += run.display;
    return text;
}

QString EmailRegion::hiddenSummary() const
{
    QString label;
    switch (kind) {
    case Kind::history:
        label = QStringLiteral("Earlier messages");
        break;
    case Kind::footer:
        label = QStringLiteral("Footer");
        break;
    case Kind::signature:
        label = QStringLiteral("Signature");
        break;
    }
    // Only a count of exactly 1 takes the singular, so 0 reads "Footer, 0 lines hidden".
    return label + QStringLiteral(", ") + QString::number(lines) + QStringLiteral(" line")
        + (lines == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" hidden");
}

std::size_t qHash(const EmailPicture& picture, std::size_t seed)
{
    // An absent size or link hashes as -1, so equal pictures hash alike.
    return qHashMulti(seed, picture.url, picture.width.value_or(-1.0), picture.height.value_or(-1.0), picture.alt,
                      picture.link.value_or(-1));
}

std::size_t qHash(const EmailInline& run, std::size_t seed)
{
    std::size_t styles = 0;
    for (EmailInline::Style style : run.styles)
        styles |= std::size_t(1) << int(style);
    return qHashMulti(seed, run.display, run.source, run.verbatim, styles, run.link.value_or(-1));
}

} // namespace keldra
