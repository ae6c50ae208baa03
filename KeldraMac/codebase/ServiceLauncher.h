#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace keldra {

class ServiceChannel;

// How a supervisor obtains a started codebase service.
class ServiceLauncher {
public:
    virtual ~ServiceLauncher() = default;
    virtual std::shared_ptr<ServiceChannel> launch(const QString& executable, const QStringList& arguments,
                                                   const std::map<QString, QString>& environment) = 0;
};

class ProcessServiceLauncher final : public ServiceLauncher {
public:
    std::shared_ptr<ServiceChannel> launch(const QString& executable, const QStringList& arguments,
                                           const std::map<QString, QString>& environment) override;
};

} // namespace keldra
