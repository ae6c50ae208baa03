#pragma once

#include <functional>
#include <memory>

namespace keldra {

class APIClient;
class AppDatabase;
class AppModel;

// Calls `opened` with the account database open now, if any, and with each one the program opens
// from now on, together with the backend client. Main thread only.
void followAccountDatabases(AppModel& model,
                            std::function<void(std::shared_ptr<AppDatabase>, std::shared_ptr<APIClient>)> opened);

} // namespace keldra
