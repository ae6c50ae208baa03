/*
 * Holds the files and notes attached to a message being composed and writes them out as the text
 * that precedes it. A picked file goes by its extension to one of several paths: into the notebook
 * as data, read here as text, uploaded to have its text extracted, or merely named. The notebook
 * and upload paths append an entry at once and later change it by id through update, so a result
 * for an entry removed meanwhile has no effect. File contents are read on worker threads, and the
 * coroutines put the outcome into the lists afterwards.
 */
#include "chat/MacComposeAttachmentsViewModel.h"

#include "api/APIClient.h"
#include "api/catalog/FileUploadEndpoints.h"
#include "chat/NotebookDataAttach.h"
#include "core/Detached.h"
#include "core/Graphemes.h"

#include <QCoroFuture>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace keldra {

namespace {

using FileAttachment = MacComposeAttachmentsViewModel::FileAttachment;

// Removes the entries with the id; true when any went.
template <class Entry>
bool removeById(std::vector<Entry>& entries, const QString& id)
{
    const auto removed = std::erase_if(entries, [&id](const Entry& entry) { return entry.id == id; });
    return removed > 0;
}

// The groups overlap: "json" is also plain text, and "xlsx" and "xls" are both workbooks and
// extracted types. The order of the tests in attachPicked decides which group wins.
constexpr std::array dataExtensions{"csv", "tsv", "tab", "parquet", "pq", "json", "jsonl", "ndjson"};
constexpr std::array workbookExtensions{"xlsx", "xls", "xlsm", "xlsb", "ods", "numbers"};
constexpr std::array plainTextExtensions{"txt", "md", "markdown", "json"};
constexpr std::array extractedExtensions{"pdf", "doc", "docx", "xlsx", "xls", "rtf"};
constexpr std::array imageExtensions{"png", "jpg", "jpeg", "gif", "webp"};

template <std::size_t N>
bool extensionIn(const std::array<const char*, N>& group, const QString& extension)
{
    // The comparison is exact, so the extension has to be in lower case already; attachPicked sees
    // to that.
    return std::any_of(group.begin(), group.end(), [&](const char* entry) { return extension == QLatin1String(entry); });
}

// A whole-file read done off the main thread: the kept text, or none when the file could not be read
// or is not UTF-8.
struct TextRead {
    // An empty file that was read gives a value with empty text, which is different from no value.
    std::optional<MacComposeAttachmentsViewModel::ClippedText> clipped;
};

TextRead readAndClip(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // readAll reports no failure itself and may return only part of the data, so the file's error
    // state is checked before the bytes are used.
    if (file.error() != QFileDevice::NoError)
        return {};
    // QString::fromUtf8 never fails; the decoder tells malformed input.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // The error state means something only once the decoding above has run. Rejecting malformed
    // input here is also what keeps binary files from being attached as text.
    if (decoder.hasError())
        return {};
    return {MacComposeAttachmentsViewModel::clippedText(text, MacComposeAttachmentsViewModel::fileByteSize(path))};
}

// The worker gets its own copy of the path and touches nothing of the model. `outcome` belongs to
// the caller and has to outlive this coroutine.
QCoro::Task<void> readOnWorker(QString path, TextRead& outcome)
{
    auto reading = QtConcurrent::run(readAndClip, path);
    outcome = co_await std::move(reading);
}

QCoro::Task<void> bytesOnWorker(QString path, std::optional<QByteArray>& outcome)
{
    // An unreadable file gives no value, while an empty one gives an empty array; extractText
    // relies on the difference.
    auto reading = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        return bytes;
    });
    outcome = co_await std::move(reading);
}

QCoro::Task<void> uploadForText(FileUploadEndpoints endpoints, QString userId, QByteArray bytes, QString filename,
                                QString mimeType, QObject* owner, std::optional<FileUploadResponse>& outcome)
{
    auto uploading = endpoints.uploadForChat(std::move(userId), std::move(bytes), std::move(filename),
                                             std::move(mimeType), owner);
    outcome = co_await std::move(uploading);
}

QCoro::Task<void> attachToNotebook(QUrl url, QString notebookId, APIClient client, std::function<void(double)> progress,
                                   QObject* owner, std::optional<NotebookDataAttach::Attached>& outcome)
{
    auto attaching = NotebookDataAttach::attach(std::move(url), std::move(notebookId), std::move(client),
                                                std::move(progress), owner);
    outcome = co_await std::move(attaching);
}

MacComposeAttachmentsViewModel::FilePicker& filePicker()
{
    // One picker serves the whole process, whichever model asks. It starts out empty, and
    // attachFile then shows the real dialog.
    static MacComposeAttachmentsViewModel::FilePicker picker;
    return picker;
}

std::optional<QUrl> showOpenDialog(QWidget* parent, const QStringList& nameFilters)
{
    QFileDialog dialog(parent, QObject::tr("Attach a file"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> chosen = dialog.selectedUrls();
    // first() needs a non-empty list, so an accepted dialog without a selection is treated like a
    // cancelled one.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace

const QString MacComposeAttachmentsViewModel::workbookRefusal =
    QStringLiteral("Spreadsheet workbooks cannot be read as data yet: save the sheet as CSV and attach that");

MacComposeAttachmentsViewModel::MacComposeAttachmentsViewModel(QObject* parent)
    : QObject(parent)
{
}

void MacComposeAttachmentsViewModel::setFiles(std::vector<FileAttachment> files)
{
    // Setting an equal list emits nothing, so observers hear only of real changes.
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
    // Each setter signals for its own list only, and stays silent when that list is already empty.
    setFiles({});
    setNotes({});
}

void MacComposeAttachmentsViewModel::addNote(NoteReference note)
{
    // Notes are told apart by id alone: adding a held id again changes nothing, even under another
    // title.
    if (std::any_of(notes_.begin(), notes_.end(), [&](const NoteReference& held) { return held.id == note.id; }))
        return;
    notes_.push_back(std::move(note));
    emit notesChanged();
}

// Files come first, then notes, with a blank line between pieces and a closing rule that sets them
// off from the message. A single image a.png gives "[Attached file: a.png]", a blank line, "---"
// and another blank line. With no pieces the result is empty and has no rule.
QString MacComposeAttachmentsViewModel::composedText() const
{
    QStringList pieces;
    for (const FileAttachment& file : files_) {
        // A file held in the notebook is referred to by its cell and never quoted. For a.csv in
        // the cell `sales` with the shape "3 rows", the piece begins "[Attached a.csv as #sales: 3
        // rows.".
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
            // Reached by files without text, such as images, empty files and files still being
            // processed: they are only named. A file with an error and no content is left out
            // entirely.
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

MacComposeAttachmentsViewModel::ClippedText MacComposeAttachmentsViewModel::clippedText(const QString& text,
                                                                                        std::optional<qint64> byteCount)
{
    // Only the kept start is walked: a long file's whole text is never segmented.
    const QString kept = leadingCharacters(text, textLimit);
    // The kept text is a leading part of the whole, so equal lengths mean that nothing was cut,
    // and no notice is given.
    if (kept.size() == text.size())
        return {text, std::nullopt};
    const QLocale locale;
    // The notice states the whole in bytes when the caller knows the file size, otherwise in
    // characters. With a limit of 10 and a text of 25 characters, it would read "first 10
    // characters of 25 characters".
    const QString whole = byteCount ? FileTypes::byteCountText(*byteCount, locale)
                                    : locale.toString(characterCount(text)) + QStringLiteral(" characters");
    return {kept, QStringLiteral("first ") + locale.toString(textLimit) + QStringLiteral(" characters of ") + whole};
}

std::optional<qint64> MacComposeAttachmentsViewModel::fileByteSize(const QString& path)
{
    const QFileInfo info(path);
    // A missing file gives no size rather than 0, which stands for an existing empty file.
    if (path.isEmpty() || !info.exists())
        return std::nullopt;
    return info.size();
}

const QList<FileTypes::ContentType>& MacComposeAttachmentsViewModel::panelTypes()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QList<FileTypes::ContentType> types = [] {
        using namespace FileTypes;
        const auto known = [](const char* mimeType) { return forMimeType(QString::fromLatin1(mimeType)); };
        return QList<ContentType>{
            known("text/plain"),
            known("application/json"),
            known("application/pdf"),
            known("text/csv"),
            known("text/tab-separated-values"),
            forExtension(QStringLiteral("parquet")),
            forExtension(QStringLiteral("jsonl")),
            forExtension(QStringLiteral("ndjson")),
            known("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
            known("application/msword"),
            known("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
            known("application/vnd.ms-excel"),
            known("application/rtf"),
            known("image/png"),
            known("image/jpeg"),
            known("image/gif"),
            known("image/webp"),
            forMimeType(QStringLiteral("text/markdown"), ContentType{QStringLiteral("text/plain"), false}),
        };
    }();
    return types;
}

QStringList MacComposeAttachmentsViewModel::panelNameFilters()
{
    return FileTypes::nameFilters(panelTypes(), tr("All supported"), tr("All files"));
}

MacComposeAttachmentsViewModel::FilePicker MacComposeAttachmentsViewModel::setFilePicker(FilePicker picker)
{
    // The previous picker is returned, so a caller can put it back afterwards.
    return std::exchange(filePicker(), std::move(picker));
}

QCoro::Task<void> MacComposeAttachmentsViewModel::attachFile(APIClient client, QString userId,
                                                             std::optional<QString> notebookId,
                                                             QPointer<QWidget> window)
{
    const FilePicker& picker = filePicker();
    // The dialog runs an event loop of its own, in which the model's holder may go; nothing is
    // awaited between it and the check. guard kept: a nested event loop, not an await
    const QPointer<MacComposeAttachmentsViewModel> alive(this);
    const std::optional<QUrl> url = picker ? picker(window, panelNameFilters()) : showOpenDialog(window, panelNameFilters());
    // `alive` is tested first because attachPicked below uses this object. A cancelled dialog and
    // a URL that is not a local file end here too, without an entry or an error.
    if (!alive || !url || url->isEmpty() || !url->isLocalFile())
        co_return;
    auto attaching = attachPicked(*url, std::move(client), std::move(userId), std::move(notebookId));
    co_await std::move(attaching);
}

QCoro::Task<void> MacComposeAttachmentsViewModel::attachPicked(QUrl url, APIClient client, QString userId,
                                                               std::optional<QString> notebookId)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // The suffix is what follows the last dot: "Data.CSV" gives "csv". A name without a dot gives
    // an empty extension, which fits no group and ends in the last branch.
    const QString extension = info.suffix().toLower();
    FileAttachment file;
    // The id does not depend on the file, so picking the same file twice makes two entries that
    // can be updated and removed separately.
    file.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    file.filename = info.fileName();
    file.mimeType = FileTypes::preferredMimeType(extension);

    // The notebook tests come first and settle the overlaps. With a notebook, a.json becomes data
    // and b.xlsx is refused; without one, a.json is read as text and b.xlsx is uploaded for
    // extraction. A c.csv without a notebook fits no later group and is read as text by the last
    // branch.
    if (notebookId && extensionIn(dataExtensions, extension)) {
        file.isProcessing = true;
        file.progress = 0.0;
        // The id is copied before the entry is moved into the list, since attachData needs it to
        // find the entry again.
        const QString id = file.id;
        append(std::move(file));
        auto attaching = attachData(id, url, *notebookId, std::move(client));
        co_await std::move(attaching);
    } else if (notebookId && extensionIn(workbookExtensions, extension)) {
        file.error = workbookRefusal;
        append(std::move(file));
    } else if (extensionIn(plainTextExtensions, extension)) {
        auto reading = readText(std::move(file), path, QStringLiteral("Failed to read file"));
        co_await std::move(reading);
    } else if (extensionIn(extractedExtensions, extension)) {
        file.isProcessing = true;
        // A copy stays behind because the id, name and type are still needed after the entry has
        // moved into the list.
        const FileAttachment appended = file;
        append(std::move(file));
        auto extracting = extractText(appended.id, path, appended.filename, appended.mimeType, std::move(userId),
                                      std::move(client));
        co_await std::move(extracting);
    } else if (extensionIn(imageExtensions, extension)) {
        // An image's contents are not read here; its entry carries only the name and type.
        append(std::move(file));
    } else {
        // An unknown extension is no refusal in itself: the file is tried as text, and this
        // message appears only when it cannot be read or is not UTF-8.
        auto reading = readText(std::move(file), path, QStringLiteral("Unsupported file type"));
        co_await std::move(reading);
    }
}

// The entry is appended only once the read is over, so it is never shown as processing. Two files
// read at the same time therefore stand in the order in which their reads finish.
QCoro::Task<void> MacComposeAttachmentsViewModel::readText(FileAttachment file, QString path, QString failure)
{
    const Bound bound(this);
    TextRead read;
    auto reading = readOnWorker(path, read);
    co_await bound(std::move(reading));
    if (read.clipped) {
        file.textContent = read.clipped->text;
        file.cutNotice = read.clipped->cutNotice;
    } else {
        file.error = failure;
    }
    append(std::move(file));
}

QCoro::Task<void> MacComposeAttachmentsViewModel::extractText(QString id, QString path, QString filename,
                                                              QString mimeType, QString userId, APIClient client)
{
    const Bound bound(this);
    std::optional<QByteArray> bytes;
    auto reading = bytesOnWorker(path, bytes);
    co_await bound(std::move(reading));
    // Only an unreadable file stops here; an empty one goes on to the upload.
    if (!bytes) {
        update(id, [](FileAttachment& file) {
            file.isProcessing = false;
            file.error = QStringLiteral("Upload failed");
        });
        co_return;
    }
    std::optional<FileUploadResponse> response;
    std::exception_ptr failure;
    const FileUploadEndpoints endpoints(std::move(client));
    auto uploading = uploadForText(endpoints, userId, std::move(*bytes), filename, mimeType, this, response);
    // The error is held rather than thrown, so that the update below runs after a failed upload
    // too and takes the entry out of its processing state.
    auto kept = keepingFailure(std::move(uploading), failure);
    co_await bound(std::move(kept));
    // The change is called before update returns, so capturing the local variables by reference is
    // enough.
    update(id, [&](FileAttachment& file) {
        file.isProcessing = false;
        if (failure || !response) {
            file.error = QStringLiteral("Upload failed");
        } else if (response->extractedContent && !response->extractedContent->isEmpty()) {
            // The limit applies to the extracted text. No byte count is passed, because the size
            // of the original document does not describe that text; a cut is therefore stated in
            // characters.
            const ClippedText clipped = clippedText(*response->extractedContent, std::nullopt);
            file.textContent = clipped.text;
            file.cutNotice = clipped.cutNotice;
        } else {
            // A response without text shows the server's own message when it has one, otherwise
            // the fixed sentence.
            file.error = response->error.value_or(QStringLiteral("No content extracted"));
        }
    });
}

// Reports hop to the main thread one by one; a model or attachment gone by then takes none, and a
// finished attachment shows no progress again.
std::function<void(double)> MacComposeAttachmentsViewModel::progressSink(const QString& id)
{
    const QPointer<MacComposeAttachmentsViewModel> weak(this);
    return [weak, id](double fraction) {
        if (!weak)
            return;
        // Queued, so the entry changes in a later turn of the event loop and not inside the
        // caller's report. The model can go in between, which is why the pointer is tested again
        // in the queued call.
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, id, fraction] {
                if (weak)
                    weak->update(id, [fraction](FileAttachment& file) {
                        if (file.isProcessing)
                            file.progress = fraction;
                    });
            },
            Qt::QueuedConnection);
    };
}

QCoro::Task<void> MacComposeAttachmentsViewModel::attachData(QString id, QUrl url, QString notebookId, APIClient client)
{
    const Bound bound(this);
    auto sink = progressSink(id);
    std::optional<NotebookDataAttach::Attached> attached;
    std::exception_ptr failure;
    auto attaching = attachToNotebook(std::move(url), std::move(notebookId), std::move(client), std::move(sink), this,
                                      attached);
    auto kept = keepingFailure(std::move(attaching), failure);
    co_await bound(std::move(kept));
    update(id, [&](FileAttachment& file) {
        file.isProcessing = false;
        // The progress goes together with the processing flag, on success and on failure alike.
        file.progress.reset();
        // The result decides, not the exception: an upload that ended with neither still gets an
        // error, the fixed sentence.
        if (!attached) {
            file.error = failure ? NotebookDataAttach::failureMessage(failure) : QStringLiteral("Upload failed");
            return;
        }
        file.dataCell = attached->name;
        file.dataShape = attached->shape;
    });
}

void MacComposeAttachmentsViewModel::append(FileAttachment file)
{
    files_.push_back(std::move(file));
    emit filesChanged();
}

// Applies a change to the entry with the id, if it is still there, and signals only when something
// differs: a progress report of 0.5 after another of 0.5 emits nothing.
void MacComposeAttachmentsViewModel::update(const QString& id, const std::function<void(FileAttachment&)>& change)
{
    const auto held = std::ranges::find(files_, id, &FileAttachment::id);
    if (held == files_.end())
        return;
    // The change works on a copy so that old and new can be compared. It must not alter the list
    // itself, as `held` still points into it.
    FileAttachment changed = *held;
    change(changed);
    if (changed == *held)
        return;
    *held = std::move(changed);
    emit filesChanged();
}

} // namespace keldra
