#pragma once

namespace keldra::bench {

// ready_ratio: a notebook sandbox started until its kernel is ready, against the guest's bridge
// and kernel started bare and reached the same way. execute_ratio: the median execute("x=1")
// through the sandbox against the same through the bare bridge. Prints nothing but a note when
// bubblewrap cannot make a sandbox here.
void benchSandboxStart();

} // namespace keldra::bench
