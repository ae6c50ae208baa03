#include "codebase/ServiceLauncher.h"

#include "codebase/ProcessServiceChannel.h"

namespace keldra {

std::shared_ptr<ServiceChannel> ProcessServiceLauncher::launch(const QString& executable, const QStringList& arguments,
                                                               const std::map<QString, QString>& environment)
{
    return std::make_shared<ProcessServiceChannel>(executable, arguments, environment);
}

} // namespace keldra
