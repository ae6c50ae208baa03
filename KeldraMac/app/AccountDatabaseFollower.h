#pragma once

#include <functional>
#include <memory>

namespace keldra {

class AppDatabase;
class AppDependencies;
class AppModel;

// Calls `opened` with the account database open now, if any, and with each one the program opens
// from now on, together with the services of the account. Main thread only.
void followAccountDatabases(AppModel& model,
                            std::function<void(std::shared_ptr<AppDatabase>, const AppDependencies&)> opened);

} // namespace keldra
