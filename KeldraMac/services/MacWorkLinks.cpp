#include "services/MacWorkLinks.h"

namespace keldra::MacWorkLinks {

QCoro::Task<void> syncAll(const APIClient&, QString)
{
    co_return;
}

} // namespace keldra::MacWorkLinks
