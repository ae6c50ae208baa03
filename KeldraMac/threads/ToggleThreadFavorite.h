#pragma once

#include <QCoroTask>
#include <QPointer>

#include <memory>

namespace keldra {

class APIClient;
class ThreadDetailViewModel;

// Flips the Thread's star at once and writes it to the backend. When the backend refuses, the star
// goes back, but only while the model still shows the value sent and no load has started since:
// anything newer wins. Without a client (signed out) only the star changes. The work ends where it
// waits once the model is gone (see Bound); otherwise it never throws.
QCoro::Task<void> toggleThreadFavorite(QPointer<ThreadDetailViewModel> model, std::shared_ptr<APIClient> api);

} // namespace keldra
