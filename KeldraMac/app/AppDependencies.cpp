#include "app/AppDependencies.h"

namespace keldra {

AppDependencies::AppDependencies(std::shared_ptr<APIClient> apiClient)
    : apiClient_(std::move(apiClient))
{
}

} // namespace keldra
