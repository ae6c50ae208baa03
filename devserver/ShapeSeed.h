#pragma once

#include <chrono>
#include <string>

namespace keldra::devserver {

class ShapeLog;
class Store;

// Fills a user's list shapes with a few hundred rows of each kind, dated over the last months,
// so that the program shows real lists. There is one seed: the Threads, memories and documents are
// stored through their routes' tables and listed from them, and tasks, conversations and documents
// are the adapter's items too, so that every listed item opens and its edits come back over sync.
// The seeded memories cover every recency section, an undated and a trashed memory and one linked to
// a calendar event (of the demo calendar around `calendarNow`) with suggestions, and two whose
// deleted flag is the letter 't' or 'f'. Threads are filed under two workspaces; documents come from
// Threads, tasks' actions and a chat, and one is of a kind the program does not know. Does nothing
// once the user has threads.
void seedShapes(ShapeLog& log, Store& store, const std::string& userId,
    std::chrono::system_clock::time_point calendarNow);

} // namespace keldra::devserver
