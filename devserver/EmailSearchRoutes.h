#pragma once

namespace keldra::devserver {

class Router;

// Email search over the demo mailbox: Gmail syntax reads from:, to: and subject: and matches every
// other word as a substring, meaning search matches every word; pages of at most eight behind an
// opaque cursor tied to its query. The second Gmail account cannot be searched until it is
// connected again.
void addEmailSearchRoutes(Router& router);

} // namespace keldra::devserver
