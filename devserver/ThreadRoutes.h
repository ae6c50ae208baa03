#pragma once

#include "devserver/ShapeLog.h"
#include "devserver/ThreadStore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;
class Store;

// The user's Threads: the list with cursor paging, one Thread in full, every change the program
// makes to one Thread (archiving with DELETE among them), their spoken summaries, their next
// meetings, the labelling of their icons, and the re-index of all Threads whose job advances with
// each status read. Every change to one Thread also reaches its row of the shape service, where an
// archived Thread carries "deletedAt".
void addThreadRoutes(Router& router, Store& store, ShapeLog& shapes);

// New mail arriving for the user's Thread, as a sync of their mailbox would add it; its shape row
// follows. Answers the new message's id, none when the user has no such Thread.
std::optional<std::string> addIncomingMail(Store& store, ShapeLog& shapes, const std::string& userId,
    const std::string& threadId, const std::string& subject, const std::string& snippet);

// How many of the Thread's incoming messages are still new.
std::int64_t threadNewEmailCount(const ThreadStore& threads, const ThreadStore::Thread& thread);

// The Thread's row of the shape service, as the program's lists read it.
ShapeLog::Row threadShapeRow(const ThreadStore::Thread& thread, const std::string& updatedAt);

} // namespace keldra::devserver
