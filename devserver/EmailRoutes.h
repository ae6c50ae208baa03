#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The user's mailbox under "/api/private/mobile/emails/": reading one email by account and message
// id (each one encoded path segment). Answers the seeded demo emails (EmailSeed), then the mail
// that arrived for the user's Threads, and any other email as no longer in the account.
void addEmailRoutes(Router& router, Store& store);

} // namespace keldra::devserver
