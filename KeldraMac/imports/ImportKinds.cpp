/*
 * Decides from a file's extension alone what it may be imported as, how large it may be and which
 * patterns the open dialog offers. The four extension sets are the single source: kinds() tests
 * membership in them, and resolvedKind() and maxBytes() build on its answer. An extension added to
 * a set therefore reaches all of these, though its size limit still follows from the set it is in.
 */
#include "imports/ImportKinds.h"

#include <QFileInfo>

#include <algorithm>

namespace keldra::import_kinds {

namespace {

constexpr qint64 audioImportLimit = 52'428'800;
constexpr qint64 documentImportLimit = 26'214'400;
constexpr qint64 textImportLimit = 1'000'000;

} // namespace

const QSet<QString>& audioExtensions()
{
    // Built on first use and then shared, so callers may keep the reference.
    static const QSet<QString> set{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
        QStringLiteral("aac"), QStringLiteral("ogg"), QStringLiteral("webm"), QStringLiteral("flac"),
        QStringLiteral("caf"), QStringLiteral("aiff"), QStringLiteral("aif")};
    return set;
}

const QSet<QString>& notesExtensions()
{
    static const QSet<QString> set{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown")};
    return set;
}

const QSet<QString>& documentExtensions()
{
    static const QSet<QString> set{QStringLiteral("pdf"), QStringLiteral("docx")};
    return set;
}

const QSet<QString>& transcriptExtensions()
{
    static const QSet<QString> set{QStringLiteral("vtt"), QStringLiteral("srt"), QStringLiteral("txt")};
    return set;
}

std::vector<ImportKind> kinds(const QString& extension)
{
    const QString ext = extension.toLower();
    // The order of the tests matters, as resolvedKind() falls back to the first entry: "txt" gives
    // notes, then transcript, so it becomes notes unless transcript is requested.
    std::vector<ImportKind> allowed;
    if (audioExtensions().contains(ext))
        allowed.push_back(ImportKind::audio);
    if (notesExtensions().contains(ext) || documentExtensions().contains(ext))
        allowed.push_back(ImportKind::notes);
    if (transcriptExtensions().contains(ext))
        allowed.push_back(ImportKind::transcript);
    return allowed;
}

std::optional<ImportKind> resolvedKind(const QString& extension, std::optional<ImportKind> requested)
{
    const auto allowed = kinds(extension);
    if (requested && std::find(allowed.begin(), allowed.end(), *requested) != allowed.end())
        return requested;
    if (allowed.empty())
        return std::nullopt;
    return allowed.front();
}

qint64 maxBytes(const QString& extension)
{
    const bool document = documentExtensions().contains(extension.toLower());
    qint64 limit = 0;
    // The largest limit among the allowed kinds wins: "pdf" gets 26,214,400 bytes and "txt"
    // 1,000,000. An unknown extension allows no kind, leaves 0 and gets the text limit.
    for (const ImportKind kind : kinds(extension))
        limit = std::max(limit, kind == ImportKind::audio ? audioImportLimit : document ? documentImportLimit : textImportLimit);
    return limit == 0 ? textImportLimit : limit;
}

QStringList nameGlobs(const QSet<QString>& extensions)
{
    QStringList sorted(extensions.begin(), extensions.end());
    // A QSet has no fixed order, so sorting keeps the list the same from run to run.
    sorted.sort();
    for (QString& ext : sorted)
        ext.prepend(QStringLiteral("*."));
    return sorted;
}

QStringList nameGlobs(std::optional<ImportKind> kind)
{
    // The union holds "txt" once, although two sets contain it.
    if (!kind)
        return nameGlobs(audioExtensions() | notesExtensions() | documentExtensions() | transcriptExtensions());
    switch (*kind) {
    case ImportKind::audio:
        return nameGlobs(audioExtensions());
    case ImportKind::notes:
        return nameGlobs(notesExtensions());
    case ImportKind::transcript:
        break;
    }
    return nameGlobs(transcriptExtensions());
}

QString fileTypeLabel(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toUpper();
}

} // namespace keldra::import_kinds
