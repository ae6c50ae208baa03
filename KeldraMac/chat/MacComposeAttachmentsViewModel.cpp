#include "chat/MacComposeAttachmentsViewModel.h"

namespace keldra {

void MacComposeAttachmentsViewModel::setFiles(QList<FileAttachment> files)
{
    files_ = std::move(files);
    emit filesChanged();
}

void MacComposeAttachmentsViewModel::setNotes(QList<NoteReference> notes)
{
    notes_ = std::move(notes);
    emit notesChanged();
}

void MacComposeAttachmentsViewModel::clear()
{
    setFiles({});
    setNotes({});
}

void MacComposeAttachmentsViewModel::removeFile(const QString& id)
{
    QList<FileAttachment> kept = files_;
    if (kept.removeIf([&](const FileAttachment& file) { return file.id == id; }) > 0)
        setFiles(std::move(kept));
}

void MacComposeAttachmentsViewModel::removeNote(const QString& id)
{
    QList<NoteReference> kept = notes_;
    if (kept.removeIf([&](const NoteReference& note) { return note.id == id; }) > 0)
        setNotes(std::move(kept));
}

} // namespace keldra
