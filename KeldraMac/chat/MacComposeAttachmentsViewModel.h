#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

// What is attached to the next chat message: files and referenced notes. Main thread only.
class MacComposeAttachmentsViewModel : public QObject {
    Q_OBJECT

public:
    struct FileAttachment {
        QString id;
        QString filename;
        // True while the file is still being read or uploaded.
        bool isProcessing = false;
        std::optional<QString> error;
        std::optional<QString> dataCell;
        // From 0 to 1.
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

    explicit MacComposeAttachmentsViewModel(QObject* parent = nullptr) : QObject(parent) {}

    const QList<FileAttachment>& files() const { return files_; }
    void setFiles(QList<FileAttachment> files);
    const QList<NoteReference>& notes() const { return notes_; }
    void setNotes(QList<NoteReference> notes);

    void clear();
    // Each removes every entry with the id, as one change; an unknown id changes nothing.
    void removeFile(const QString& id);
    void removeNote(const QString& id);

signals:
    void filesChanged();
    void notesChanged();

private:
    QList<FileAttachment> files_;
    QList<NoteReference> notes_;
};

} // namespace keldra
