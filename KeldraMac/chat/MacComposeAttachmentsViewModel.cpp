#include "chat/MacComposeAttachmentsViewModel.h"

#include <algorithm>

namespace keldra {

namespace {

// Removes the entries with the id; true when any went.
template <class Entry>
bool removeById(std::vector<Entry>& entries, const QString& id)
{
    const auto removed = std::erase_if(entries, [&id](const Entry& entry) { return entry.id == id; });
    return removed > 0;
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

} // namespace keldra
