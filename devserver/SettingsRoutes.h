#pragma once

namespace keldra::devserver {

class ProviderTable;
class Router;

// The user settings at "/api/private/mobile/settings": read whole, and changed one member at a time
// ("gmailDraftSync", "inboxDepth", "notebookAgentBudget" or a calendar switch), each change answered
// with the whole record. The inbox depth is kept between 1000 and 10000, rounded to a thousand;
// Gmail draft syncing is available only while a Google account is connected. Kept per user while
// the server runs.
void addSettingsRoutes(Router& router, ProviderTable& providers);

} // namespace keldra::devserver
