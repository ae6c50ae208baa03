#pragma once

#include "Descriptor.h"

namespace sandcell {

// The system-call filter of a notebook sandbox: everything a Python kernel needs is allowed, and
// the calls that reach past the sandbox or into the host's kernel internals (mounting, namespaces,
// tracing, keyrings, BPF, io_uring, modules, clocks, terminal injection, sockets other than unix,
// IP and netlink) fail with an error. Netlink stays, since the kernel's messaging library lists
// the network interfaces through it.
class SeccompFilter {
public:
    SeccompFilter() = delete;

    // The compiled BPF program in a sealed-off memory file, read from its start; what bubblewrap's
    // --seccomp reads. Throws std::system_error when libseccomp cannot build it.
    static Descriptor program();
};

} // namespace sandcell
