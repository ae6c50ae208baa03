#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;

// The state of the demo mailbox's meaning index: ready, nothing indexed yet, or not answering now.
enum class EmailSemanticIndex { ready, noIndex, unavailable };

// "ready", "no_index" or "unavailable"; none for any other text.
std::optional<EmailSemanticIndex> emailSemanticIndexNamed(const std::string& name);

// What the demo mailbox's search answers besides its mail, as a test or the command line sets it.
struct EmailSearchScript {
    std::atomic<EmailSemanticIndex> semanticIndex{EmailSemanticIndex::ready};
    // Until it is connected again, the second account asks to be and none of its mail is found.
    std::atomic<bool> secondAccountConnected{false};
};

// Email search over the demo mailbox: Gmail syntax reads from:, to: and subject: and matches every
// other word as a substring, meaning search matches every word; pages of the limit asked behind an
// opaque cursor tied to its query. A meaning index that is not ready finds nothing and says why.
void addEmailSearchRoutes(Router& router, const EmailSearchScript& script);

} // namespace keldra::devserver
