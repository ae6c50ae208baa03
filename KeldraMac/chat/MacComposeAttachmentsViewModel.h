#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace keldra {

class APIClient;

// What is attached to the next chat message: files and referenced notes. Main thread only. The chat
// screens fill it; reading files and uploading them join it with the chat views.
class MacComposeAttachmentsViewModel : public QObject {
    Q_OBJECT

public:
    struct FileAttachment {
        QString id;
        QString filename;
        QString mimeType;
        // True while the file is still being read or uploaded.
        bool isProcessing = false;
        std::optional<QString> error;
        std::optional<QString> textContent;
        std::optional<QString> dataCell;
        std::optional<QString> dataShape;
        // 0 to 1 while it uploads.
        std::optional<double> progress;
        std::optional<QString> cutNotice;

        bool operator==(const FileAttachment&) const = default;
    };

    struct NoteReference {
        QString id;
        QString title;
        QString type;

        bool operator==(const NoteReference&) const = default;
    };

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

    // Shows the open panel over the window and attaches each chosen file. Dismissing it changes
    // nothing.
    QCoro::Task<void> pickAndAttachFiles(std::shared_ptr<APIClient> api, QString userId, QPointer<QWidget> window);
    // Attaches one file: text files with their text (cut to a limit), images as they are, anything
    // else as text when it reads as UTF-8.
    void attachFile(const QUrl& url);
    // How many characters of a file's text go with a message.
    static constexpr int textLimit = 8000;

signals:
    void filesChanged();
    void notesChanged();

private:
    std::vector<FileAttachment> files_;
    std::vector<NoteReference> notes_;
};

} // namespace keldra
