/*
 * Turns what the push tool printed into one PacketPushOutcome, and that outcome into a status
 * line. parse finds the reply line from the end of the output, then reads either its data or,
 * through pushErrorOutcome, its error. The caller passes the time in: parse stores it in Synced,
 * and statusText measures the age from it at each call, so the same outcome reads differently
 * later.
 */
#include "packets/PacketPushOutcome.h"

#include "core/PlatformWords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>

namespace keldra {

namespace {

QString pushSyncedText(Timestamp at, Timestamp now)
{
    // Whole minutes, rounded towards zero: 59 seconds is 0 and reads "just now", 119 minutes
    // divides to 1 h. A sync time later than now gives zero or less and also reads "just now".
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - at).count();
    if (minutes < 1)
        return PlatformWords::local(QStringLiteral("Synced from this Mac just now"));
    if (minutes > 59)
        return PlatformWords::local(QStringLiteral("Synced from this Mac %1 h ago")).arg(minutes / 60);
    return PlatformWords::local(QStringLiteral("Synced from this Mac %1 min ago")).arg(minutes);
}

// The first `count` characters as the user sees them.
QString firstVisibleCharacters(const QString& text, int count)
{
    // Cuts between graphemes rather than UTF-16 units, so an emoji or an accented letter at the
    // limit is kept whole or left out whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    // The finder stands after the last counted character, which is the cut. It runs out early on a
    // shorter text, which comes back unchanged.
    return seen < count ? text : text.left(finder.position());
}

// Found from the end, so progress before the reply, however long, is never decoded.
std::optional<QJsonObject> pushReplyLine(const QByteArray& output)
{
    qsizetype end = output.size();
    while (end > 0) {
        // Takes the line that ends just before `end`. With a 9-byte reply and a final newline, the
        // first pass sees an empty line after byte 9, sets `end` to 9, and the second pass reads
        // bytes 0 to 8.
        const qsizetype newline = output.lastIndexOf('\n', end - 1);
        const qsizetype start = newline + 1;
        qsizetype first = start;
        while (first < end && (output[first] == ' ' || output[first] == '\t'))
            ++first;
        if (first < end && output[first] == '{') {
            // Going through QString replaces malformed UTF-8 with replacement characters, which
            // the JSON parser accepts where it would refuse the raw bytes. Trimming also drops a
            // carriage return.
            const QByteArray line = QString::fromUtf8(output.constData() + first, end - first).trimmed().toUtf8();
            const QJsonDocument json = QJsonDocument::fromJson(line);
            // The last line that opens with a brace decides; when it is not an object, earlier
            // lines are not tried.
            if (!json.isObject())
                return std::nullopt;
            return json.object();
        }
        end = newline < 0 ? 0 : newline;
    }
    return std::nullopt;
}

PacketPushOutcome pushErrorOutcome(const QJsonObject& error)
{
    const QJsonValue code = error.value(QStringLiteral("code"));
    const QJsonValue message = error.value(QStringLiteral("message"));
    const QString text = message.toString();
    if (code.isString()) {
        const QString name = code.toString();
        if (name == QStringLiteral("conflict"))
            return {PacketPushOutcome::Conflict{}};
        // An invalid_request whose message doesn't mention "errors" falls through and shows that
        // message instead.
        if (name == QStringLiteral("invalid_request") && text.contains(QStringLiteral("errors")))
            return {PacketPushOutcome::Invalid{}};
        if (name == QStringLiteral("unauthorized"))
            return {PacketPushOutcome::NotSignedIn{}};
        if (name == QStringLiteral("usage") && text.startsWith(QStringLiteral("No account matches")))
            return {PacketPushOutcome::NotSignedInAsAccount{}};
    }
    if (message.isString())
        return PacketPushOutcome::failed(firstVisibleCharacters(text, 120));
    return PacketPushOutcome::failed(QStringLiteral("The push failed"));
}

} // namespace

QString PacketPushOutcome::statusText(Timestamp now) const
{
    return std::visit(
        [now](const auto& outcome) -> QString {
            using Case = std::decay_t<decltype(outcome)>;
            // The final else stands for NotSignedInAsAccount, so a case added to the variant would
            // get its sentence until it has a branch here.
            if constexpr (std::is_same_v<Case, Synced>)
                return pushSyncedText(outcome.at, now);
            else if constexpr (std::is_same_v<Case, Failed>)
                return PlatformWords::local(QStringLiteral("Couldn't sync from this Mac: ")) + outcome.message;
            else if constexpr (std::is_same_v<Case, Conflict>)
                return PlatformWords::local(QStringLiteral("Changed in Keldra and on this Mac. Open Hand-off"));
            else if constexpr (std::is_same_v<Case, Invalid>)
                return PlatformWords::local(QStringLiteral("This Mac's copy has errors Keldra won't take"));
            else if constexpr (std::is_same_v<Case, NotSignedIn>)
                return QStringLiteral("Sign the keldra CLI in to sync");
            else
                return QStringLiteral("Sign the command line tool in to this account in Settings › Profile to sync");
        },
        value);
}

PacketPushOutcome PacketPushOutcome::parse(const QByteArray& output, Timestamp now)
{
    const std::optional<QJsonObject> reply = pushReplyLine(output);
    if (!reply)
        return failed(QStringLiteral("The keldra CLI gave no answer"));
    if (reply->value(QStringLiteral("ok")) == QJsonValue(true)) {
        const QJsonObject data = reply->value(QStringLiteral("data")).toObject();
        // An accepted request can still report files that were not taken. Conflict is checked
        // first, so a reply listing both kinds is a Conflict; a missing list counts as empty.
        if (!data.value(QStringLiteral("conflict")).toArray().isEmpty())
            return {Conflict{}};
        if (!data.value(QStringLiteral("invalid")).toArray().isEmpty())
            return {Invalid{}};
        return {Synced{now}};
    }
    return pushErrorOutcome(reply->value(QStringLiteral("error")).toObject());
}

} // namespace keldra
