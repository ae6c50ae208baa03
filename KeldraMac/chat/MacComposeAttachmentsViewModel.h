#pragma once

#include "platform/FileTypes.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace keldra {

class APIClient;

// What is attached to the next chat message: files and referenced notes. Each file becomes something
// the assistant can read (its own text, text the backend extracted, or a data cell of the open
// notebook), and at send time everything renders into one block that goes with the typed message.
// Main thread only.
class MacComposeAttachmentsViewModel : public QObject {
    Q_OBJECT

public:
    struct FileAttachment {
        // Asynchronous results find their attachment by it.
        QString id;
        QString filename;
        QString mimeType;
        // The text as it goes into the message, at most textLimit characters.
        std::optional<QString> textContent;
        // True while a backend upload or a data attach runs.
        bool isProcessing = false;
        // A sentence for the user; a file with one adds nothing to the message.
        std::optional<QString> error;
        // The notebook data cell made from the file, and its one-line shape.
        std::optional<QString> dataCell;
        std::optional<QString> dataShape;
        // 0 to 1 while a data attachment uploads.
        std::optional<double> progress;
        // How much of the whole the text keeps, when it was cut.
        std::optional<QString> cutNotice;

        bool operator==(const FileAttachment&) const = default;
    };

    struct NoteReference {
        QString id;
        QString title;
        // For display only; it does not reach the message.
        QString type;

        bool operator==(const NoteReference&) const = default;
    };

    struct ClippedText {
        QString text;
        std::optional<QString> cutNotice;

        bool operator==(const ClippedText&) const = default;
    };

    // Shows an open dialog with the name filters over the parent and answers the chosen file, or none
    // when the user cancels.
    using FilePicker = std::function<std::optional<QUrl>(QWidget* parent, const QStringList& nameFilters)>;

    explicit MacComposeAttachmentsViewModel(QObject* parent = nullptr);

    const std::vector<FileAttachment>& files() const { return files_; }
    void setFiles(std::vector<FileAttachment> files);
    const std::vector<NoteReference>& notes() const { return notes_; }
    void setNotes(std::vector<NoteReference> notes);

    // Removes every entry with the id as one change; an unknown id changes nothing.
    void removeFile(const QString& id);
    void removeNote(const QString& id);
    void clear();
    // Appends the note unless one with its id is attached already.
    void addNote(NoteReference note);

    // The block that tells the model what is attached, to go before the typed message: one piece
    // per file, then one per note, joined by blank lines and closed by a rule; empty when nothing
    // is attached. A file that failed adds nothing.
    QString composedText() const;

    // Lets the user pick one file and attaches it. Data files become notebook data cells only when a
    // notebook is given. Completes when the file's reading, upload or data attach has finished;
    // every outcome lands in files(). Dismissing the dialog changes nothing.
    QCoro::Task<void> attachFile(APIClient client, QString userId, std::optional<QString> notebookId,
                                 QPointer<QWidget> window = {});

    // How many characters (as a reader counts them) of a file's text go with a message.
    static constexpr int textLimit = 8000;
    // The text cut to textLimit characters, with a notice of how much the whole was: its byte count
    // when known, else its character count.
    static ClippedText clippedText(const QString& text, std::optional<qint64> byteCount);
    // The file's size on disk; none when it cannot be read.
    static std::optional<qint64> fileByteSize(const QString& path);

    // The dialog's file types, in the order they are offered; built once.
    static const QList<FileTypes::ContentType>& panelTypes();
    static QStringList panelNameFilters();
    // Replaces the dialog for the whole program (tests pick without one); an empty picker restores
    // the dialog. Returns the picker it replaced.
    static FilePicker setFilePicker(FilePicker picker);

    static const QString workbookRefusal;

signals:
    void filesChanged();
    void notesChanged();

private:
    QCoro::Task<void> attachPicked(QUrl url, APIClient client, QString userId, std::optional<QString> notebookId);
    QCoro::Task<void> attachData(QString id, QUrl url, QString notebookId, APIClient client);
    std::function<void(double)> progressSink(const QString& id);
    QCoro::Task<void> extractText(QString id, QString path, QString filename, QString mimeType, QString userId,
                                  APIClient client);
    QCoro::Task<void> readText(FileAttachment file, QString path, QString failure);

    void append(FileAttachment file);
    // Applies the change to the attachment with the id, when it is still attached.
    void update(const QString& id, const std::function<void(FileAttachment&)>& change);

    std::vector<FileAttachment> files_;
    std::vector<NoteReference> notes_;
};

} // namespace keldra
