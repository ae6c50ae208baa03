#pragma once

namespace keldra::devserver {

class Router;

// What the email reader asks of the mailbox beside reading one email: the service's capabilities,
// the passages of a body that answer a search, a provider thread in pages of three (around a
// message, or at an opaque cursor) and each email's flag, kept per user while the server runs.
void addEmailReaderRoutes(Router& router);

} // namespace keldra::devserver
