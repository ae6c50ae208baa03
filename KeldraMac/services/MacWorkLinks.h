#pragma once

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// Links between work items and the threads, memories and documents they came from.
namespace MacWorkLinks {

// Brings the account's stored links up to date with the backend. No links are stored on this
// machine yet, so there is nothing to bring up to date.
QCoro::Task<void> syncAll(const APIClient& api, QString accountKey);

} // namespace MacWorkLinks

} // namespace keldra
