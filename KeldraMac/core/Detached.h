#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace keldra {

// Starts work without awaiting it, as a button action or a signal handler must. The work runs on
// to its end on the calling thread's event loop; an error that escapes it is logged under the tag.
// Work that touches an object after a suspension must check that the object still exists.
void detach(std::function<QCoro::Task<void>()> work, QString tag);

} // namespace keldra
