/*
 * Reads the outcome of a browser permission gate from its callback address and takes the resume
 * token apart. fromUrl checks host and path, then the status, then the token, and gives none at
 * the first that does not fit. A result from it therefore has a known status and a well-formed
 * token, which taskId and actionId split without checking again.
 */
#include "ActionGateReturn.h"

#include <QTextBoundaryFinder>
#include <QUrlQuery>

namespace keldra {

namespace {

constexpr int maxResumePieceCharacters = 64;

// Letters and numbers of any script, or "-", judged by each character's first code point.
bool isValidResumePiece(const QString& piece)
{
    if (piece.isEmpty())
        return false;
    // Length is counted in graphemes, not UTF-16 units: a letter with a combining accent is one of
    // the 64 even when stored as two units.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    qsizetype start = 0;
    int characters = 0;
    while (start < piece.size()) {
        qsizetype end = finder.toNextBoundary();
        // The finder answers -1 when it has no further boundary. Taking the rest of the piece then
        // keeps start moving forward, so the loop ends.
        if (end <= start)
            end = piece.size();
        if (++characters > maxResumePieceCharacters)
            return false;
        // Converting to UCS-4 joins a surrogate pair into one code point, so letters outside the
        // basic plane are judged whole.
        const char32_t first = QStringView(piece).mid(start, end - start).toUcs4().value(0);
        if (first != U'-' && !QChar::isLetterOrNumber(first))
            return false;
        start = end;
    }
    return true;
}

// When a name occurs twice the first one counts: "status=success&status=failed" reads as success.
std::optional<QString> firstItem(const QList<std::pair<QString, QString>>& items, const QString& name)
{
    for (const auto& [key, value] : items) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<ActionGateReturn::Status> ActionGateReturn::statusFromWire(const QString& text)
{
    if (text == u"success")
        return Status::success;
    if (text == u"declined")
        return Status::declined;
    if (text == u"failed")
        return Status::failed;
    if (text == u"stale")
        return Status::stale;
    return std::nullopt;
}

QString ActionGateReturn::wireValue(Status status)
{
    switch (status) {
    case Status::success:
        return QStringLiteral("success");
    case Status::declined:
        return QStringLiteral("declined");
    case Status::failed:
        // Failed shares the return after the switch, which also answers for a value outside the
        // enum.
        break;
    case Status::stale:
        return QStringLiteral("stale");
    }
    return QStringLiteral("failed");
}

bool ActionGateReturn::isValidResume(const QString& text)
{
    // Empty parts are kept so that they can be refused: "task:" splits into "task" and "", and the
    // empty piece fails. "a:b:c" fails for having three pieces.
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (pieces.size() < 1 || pieces.size() > 2)
        return false;
    for (const QString& piece : pieces) {
        if (!isValidResumePiece(piece))
            return false;
    }
    return true;
}

QString ActionGateReturn::taskId() const
{
    const qsizetype colon = resume.indexOf(QLatin1Char(':'));
    return colon < 0 ? resume : resume.left(colon);
}

std::optional<QString> ActionGateReturn::actionId() const
{
    // "t1:a2" gives action "a2" and task "t1"; "t1" alone is all task and gives no action.
    const qsizetype colon = resume.indexOf(QLatin1Char(':'));
    return colon < 0 ? std::nullopt : std::optional<QString>(resume.mid(colon + 1));
}

std::optional<ActionGateReturn> ActionGateReturn::fromUrl(const WrittenURL& written)
{
    const QUrl& url = written.url();
    if (written.host() != u"oauth" || url.path() != u"/complete")
        return std::nullopt;
    // Values are decoded before they are checked, so a token written "t1%3Aa2" is validated and
    // stored as "t1:a2".
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    if (items.isEmpty())
        return std::nullopt;
    const auto statusText = firstItem(items, QStringLiteral("status"));
    const auto status = statusText ? statusFromWire(*statusText) : std::nullopt;
    if (!status)
        return std::nullopt;
    const auto resume = firstItem(items, QStringLiteral("resume"));
    if (!resume || !isValidResume(*resume))
        return std::nullopt;
    return ActionGateReturn{*status, *resume};
}

} // namespace keldra
