#pragma once

namespace keldra::devserver {

class Router;

// The user settings at "/api/private/mobile/settings": read whole, and changed one member at a time
// ("gmailDraftSync", "inboxDepth" or "notebookAgentBudget"), each change answered with the whole
// record. Kept per user while the server runs.
void addSettingsRoutes(Router& router);

} // namespace keldra::devserver
