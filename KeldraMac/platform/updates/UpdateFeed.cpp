/*
 * Turns the signed feed into update items and picks the one to offer. verifiedItems checks the
 * signature over the raw bytes before parse sees them; newest then chooses by channel and version.
 * A faulty item is dropped without notice, while broken XML or a wrong root element throws and
 * yields no items at all. The functions share no state.
 */
#include "platform/updates/UpdateFeed.h"

#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateSignature.h"

#include <QXmlStreamReader>

namespace keldra::update_feed {

namespace {

// Eighteen digits always fit a qint64, so the conversion cannot overflow. "200" gives 200, while
// "+200", " 200" and digits outside ASCII give none.
std::optional<qint64> wholeNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toLongLong();
}

// `size` counts decoded bytes: a signature of 64 bytes is 88 characters of Base64. A stray
// character fails the decoding and is not skipped.
std::optional<QByteArray> base64(QStringView text, qsizetype size)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<UpdateItem> item(const QXmlStreamAttributes& attributes)
{
    UpdateItem item;
    const auto version = wholeNumber(attributes.value(QLatin1String("version")));
    const auto length = wholeNumber(attributes.value(QLatin1String("length")));
    const auto signature = base64(attributes.value(QLatin1String("signature")), 64);
    // In strict mode a malformed address leaves an empty URL, which the https test below refuses.
    item.archiveURL = QUrl(attributes.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    item.displayVersion = attributes.value(QLatin1String("shortVersion")).toString();
    if (!version || !length || *length == 0 || !signature || item.displayVersion.isEmpty()
        || item.archiveURL.scheme() != u"https" || item.archiveURL.host().isEmpty())
        return std::nullopt;
    item.version = *version;
    // Keeps the spelling of the feed: "0200" has the version 200 but the text "0200".
    item.versionText = attributes.value(QLatin1String("version")).toString();
    item.archiveLength = *length;
    item.archiveSignature = *signature;
    // No attribute means the default channel. An empty one still sets a channel, so the item is
    // offered only if the empty name is allowed.
    if (attributes.hasAttribute(QLatin1String("channel")))
        item.channel = attributes.value(QLatin1String("channel")).toString();
    return item;
}

} // namespace

std::vector<UpdateItem> parse(const QByteArray& feed)
{
    QXmlStreamReader reader(feed);
    std::vector<UpdateItem> items;
    if (!reader.readNextStartElement() || reader.name() != u"updates")
        throw UpdateError(UpdateError::feedMalformed, QStringLiteral("The update feed could not be read."));
    while (reader.readNextStartElement()) {
        if (reader.name() != u"item") {
            reader.skipCurrentElement();
            continue;
        }
        // The attributes belong to the current start element and are gone once the reader moves on
        // to the children.
        std::optional<UpdateItem> read = item(reader.attributes());
        QString notes;
        // The children are read even for a refused item, so that the outer loop goes on at the
        // next sibling. If there are several notes, the last one counts.
        while (reader.readNextStartElement()) {
            if (reader.name() == u"notes")
                notes = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            else
                reader.skipCurrentElement();
        }
        if (read) {
            read->releaseNotes = std::move(notes);
            items.push_back(std::move(*read));
        }
    }
    // readNextStartElement returns false both at an element's end and on an error, so only this
    // test tells them apart. A feed cut off after three good items gives none of them.
    if (reader.hasError())
        throw UpdateError(UpdateError::feedMalformed, QStringLiteral("The update feed could not be read."));
    return items;
}

std::vector<UpdateItem> verifiedItems(const QByteArray& feed, const QByteArray& signatureText,
                                      const QByteArray& publicKey)
{
    // Trimming allows for a line break at the end of the signature file.
    const auto signature = base64(QString::fromLatin1(signatureText.trimmed()), 64);
    if (!signature || !update_signature::verify(publicKey, feed, *signature))
        throw UpdateError(UpdateError::feedSignatureInvalid,
                          QStringLiteral("The update feed is not signed by Keldra's key."));
    return parse(feed);
}

std::optional<UpdateItem> newest(const std::vector<UpdateItem>& items, qint64 runningVersion,
                                 const std::set<QString>& allowedChannels)
{
    std::optional<UpdateItem> best;
    // With 200 running and 200, 210 and an "alpha" 220 in the feed, 210 wins unless "alpha" is
    // allowed. Of two items with equal versions the first stays.
    for (const UpdateItem& item : items) {
        const bool offered = !item.channel || allowedChannels.contains(*item.channel);
        if (offered && item.version > runningVersion && (!best || item.version > best->version))
            best = item;
    }
    return best;
}

} // namespace keldra::update_feed
