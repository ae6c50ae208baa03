#pragma once

namespace keldra {

// True when the process runs under the test suite ("KELDRA_TESTING" is set): background work that
// would reach past the test's own stand-in stays off.
bool isRunningTests();

} // namespace keldra
