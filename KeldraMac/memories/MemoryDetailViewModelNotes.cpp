// Notes: editing, saving and merging, and the creation of text notes. Placeholder bodies until
// built: each does the least its callers rely on.

#include "memories/MemoryDetailViewModel.h"

namespace keldra {

void MemoryDetailViewModel::setNotesText(QString text)
{
    EditedText edited = notes_;
    edited.local = std::move(text);
    setNotes(std::move(edited));
}

QCoro::Task<void> MemoryDetailViewModel::saveNotes()
{
    co_return;
}

QCoro::Task<std::optional<QString>> MemoryDetailViewModel::flushNotes()
{
    co_return std::nullopt;
}

void MemoryDetailViewModel::editNotes(QString text)
{
    EditedText edited = notes_;
    edited.advanceBase(std::move(text), clock_->now());
    setNotes(std::move(edited));
}

void MemoryDetailViewModel::mergeServerNotes(QString text)
{
    if (text == notes_.base)
        return;
    EditedText edited = notes_;
    const bool adopt = edited.local == edited.base;
    edited.advanceBase(text, clock_->now());
    if (adopt)
        edited.local = std::move(text);
    setNotes(std::move(edited));
}

QCoro::Task<bool> MemoryDetailViewModel::ensureNoteCreated()
{
    co_return true;
}

QCoro::Task<void> MemoryDetailViewModel::retryNoteCreation()
{
    co_return;
}

bool MemoryDetailViewModel::shouldNameNote(const QString&, const QString&)
{
    return false;
}

void MemoryDetailViewModel::scheduleCreationRetry() {}

} // namespace keldra
