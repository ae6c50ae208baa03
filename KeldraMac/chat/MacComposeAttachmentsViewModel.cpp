#include "chat/MacComposeAttachmentsViewModel.h"

#include "core/Graphemes.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <array>

namespace keldra {

namespace {

// Removes the entries with the id; true when any went.
template <class Entry>
bool removeById(std::vector<Entry>& entries, const QString& id)
{
    const auto removed = std::erase_if(entries, [&id](const Entry& entry) { return entry.id == id; });
    return removed > 0;
}

constexpr std::array plainTextExtensions{"txt", "md", "markdown", "csv", "tsv", "json", "xml", "yaml", "yml",
                                         "html", "htm", "log", "py", "js", "ts", "swift", "c", "cc", "cpp",
                                         "h", "hpp", "java", "kt", "rs", "go", "rb", "sh", "sql", "css"};
constexpr std::array imageExtensions{"png", "jpg", "jpeg", "gif", "webp", "heic", "tiff", "bmp"};

template <std::size_t N>
bool extensionIn(const std::array<const char*, N>& group, const QString& extension)
{
    return std::any_of(group.begin(), group.end(), [&](const char* entry) { return extension == QLatin1String(entry); });
}

// The whole file as UTF-8; none when it cannot be read or is not UTF-8.
std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Keeps the first characters of a long text, with a notice of how much the whole was.
void clipAttachedText(MacComposeAttachmentsViewModel::FileAttachment& file, const QString& text, qint64 byteCount)
{
    const int limit = MacComposeAttachmentsViewModel::textLimit;
    if (characterCount(text) <= limit) {
        file.textContent = text;
        return;
    }
    const QLocale locale;
    file.textContent = leadingCharacters(text, limit);
    file.cutNotice = QStringLiteral("first ") + locale.toString(limit) + QStringLiteral(" characters of ")
        + locale.formattedDataSize(byteCount, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

MacComposeAttachmentsViewModel::MacComposeAttachmentsViewModel(QObject* parent)
    : QObject(parent)
{
}

void MacComposeAttachmentsViewModel::setFiles(std::vector<FileAttachment> files)
{
    if (files == files_)
        return;
    files_ = std::move(files);
    emit filesChanged();
}

void MacComposeAttachmentsViewModel::setNotes(std::vector<NoteReference> notes)
{
    if (notes == notes_)
        return;
    notes_ = std::move(notes);
    emit notesChanged();
}

void MacComposeAttachmentsViewModel::removeFile(const QString& id)
{
    if (removeById(files_, id))
        emit filesChanged();
}

void MacComposeAttachmentsViewModel::removeNote(const QString& id)
{
    if (removeById(notes_, id))
        emit notesChanged();
}

void MacComposeAttachmentsViewModel::clear()
{
    setFiles({});
    setNotes({});
}

void MacComposeAttachmentsViewModel::addNote(NoteReference note)
{
    if (std::any_of(notes_.begin(), notes_.end(), [&](const NoteReference& held) { return held.id == note.id; }))
        return;
    notes_.push_back(std::move(note));
    emit notesChanged();
}

QString MacComposeAttachmentsViewModel::composedText() const
{
    QStringList pieces;
    for (const FileAttachment& file : files_) {
        if (file.dataCell) {
            pieces << QStringLiteral("[Attached ") + file.filename + QStringLiteral(" as #") + *file.dataCell
                    + (file.dataShape ? QStringLiteral(": ") + *file.dataShape : QString())
                    + QStringLiteral(". The whole file is in the notebook; read it by running SQL or Python over ")
                    + *file.dataCell + QStringLiteral(".]");
        } else if (file.textContent && !file.textContent->isEmpty()) {
            const QString header = file.cutNotice
                ? QStringLiteral("[Attached file: ") + file.filename + QStringLiteral(" (") + *file.cutNotice
                    + QStringLiteral("; only this start is included)]")
                : QStringLiteral("[Attached file: ") + file.filename + u']';
            pieces << header + u'\n' + *file.textContent;
        } else if (!file.error) {
            pieces << QStringLiteral("[Attached file: ") + file.filename + u']';
        }
    }
    for (const NoteReference& note : notes_)
        pieces << QStringLiteral("[Referenced memory: ") + note.title + QStringLiteral(" (id: ") + note.id
                + QStringLiteral(")]");
    if (pieces.isEmpty())
        return {};
    return pieces.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n---\n\n");
}

QCoro::Task<void> MacComposeAttachmentsViewModel::pickAndAttachFiles(std::shared_ptr<APIClient>, QString,
                                                                     QPointer<QWidget> window)
{
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(window, tr("Attach files"));
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            attachFile(url);
    co_return;
}

void MacComposeAttachmentsViewModel::attachFile(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    const QString extension = info.suffix().toLower();
    FileAttachment file;
    file.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    file.filename = info.fileName();
    file.mimeType = extensionIn(imageExtensions, extension) ? QStringLiteral("image/") + extension
                                                            : QStringLiteral("text/plain");
    if (!extensionIn(imageExtensions, extension)) {
        if (const std::optional<QString> text = readUtf8(info.filePath()))
            clipAttachedText(file, *text, info.size());
        else
            file.error = extensionIn(plainTextExtensions, extension) ? tr("Failed to read file")
                                                                     : tr("Unsupported file type");
    }
    files_.push_back(std::move(file));
    emit filesChanged();
}

} // namespace keldra
