#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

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

signals:
    void filesChanged();
    void notesChanged();

private:
    std::vector<FileAttachment> files_;
    std::vector<NoteReference> notes_;
};

} // namespace keldra
