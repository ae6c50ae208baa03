#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;

// Moving a chat, a task or an asset to the trash, and archiving a draft or moving it back. Like the
// backend, the item is deleted softly: its shape row stays, stamped with the time of deletion, so
// every client's lists drop it. Draft changes reach the asset's row as its "draftState". A seen
// mark is answered with its "seenAt", or with "{}" when emptySeenReplies is set.
void addTrashRoutes(Router& router, ShapeLog& shapes, bool emptySeenReplies = false);

} // namespace keldra::devserver
