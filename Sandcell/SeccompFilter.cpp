#include "SeccompFilter.h"

#include "sandcell/UnixSockets.h"

#include <cerrno>
#include <memory>

#include <linux/sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandcell {

namespace {

using SeccompContext = std::unique_ptr<void, void (*)(scmp_filter_ctx)>;

// Refused outright: each would let code in the sandbox change what the host or the sandbox itself
// is, rather than compute.
constexpr int seccompRefusedCalls[] = {
    SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(pivot_root), SCMP_SYS(chroot), SCMP_SYS(move_mount),
    SCMP_SYS(open_tree), SCMP_SYS(fsopen), SCMP_SYS(fsconfig), SCMP_SYS(fsmount), SCMP_SYS(fspick),
    SCMP_SYS(mount_setattr), SCMP_SYS(unshare), SCMP_SYS(setns), SCMP_SYS(ptrace),
    SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(kcmp), SCMP_SYS(pidfd_getfd),
    SCMP_SYS(add_key), SCMP_SYS(request_key), SCMP_SYS(keyctl), SCMP_SYS(bpf), SCMP_SYS(perf_event_open),
    SCMP_SYS(userfaultfd), SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register),
    SCMP_SYS(init_module), SCMP_SYS(finit_module), SCMP_SYS(delete_module), SCMP_SYS(kexec_load),
    SCMP_SYS(kexec_file_load), SCMP_SYS(reboot), SCMP_SYS(swapon), SCMP_SYS(swapoff), SCMP_SYS(syslog),
    SCMP_SYS(acct), SCMP_SYS(quotactl), SCMP_SYS(uselib), SCMP_SYS(lookup_dcookie), SCMP_SYS(vhangup),
    SCMP_SYS(settimeofday), SCMP_SYS(clock_settime), SCMP_SYS(clock_adjtime), SCMP_SYS(adjtimex),
    SCMP_SYS(open_by_handle_at), SCMP_SYS(name_to_handle_at), SCMP_SYS(fanotify_init), SCMP_SYS(modify_ldt),
    SCMP_SYS(personality), SCMP_SYS(mbind), SCMP_SYS(migrate_pages), SCMP_SYS(move_pages),
    SCMP_SYS(set_mempolicy), SCMP_SYS(nfsservctl), SCMP_SYS(sysfs),
};

// The socket families a kernel uses; the rest (raw packets, Bluetooth, crypto, vsock, ...) fail.
constexpr int seccompSocketFamilies[] = {AF_UNIX, AF_INET, AF_INET6, AF_NETLINK};

[[noreturn]] void failSeccomp(int result)
{
    throw UnixSockets::posixError(-result, EINVAL);
}

// A comparison of the call's argument at `index`: the library's SCMP_A* macros build it as a C
// compound literal, which C++ compilers warn about.
scmp_arg_cmp seccompArgument(unsigned int index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0)
{
    return scmp_arg_cmp{index, op, a, b};
}

void checkSeccomp(int result)
{
    if (result < 0)
        failSeccomp(result);
}

void refuseCall(scmp_filter_ctx context, int call, int error)
{
    // A call this architecture lacks has a negative number; nothing to refuse then.
    if (call < 0)
        return;
    checkSeccomp(seccomp_rule_add(context, SCMP_ACT_ERRNO(static_cast<std::uint32_t>(error)), call, 0));
}

void refuseOtherSocketFamilies(scmp_filter_ctx context)
{
    // One rule per range between the kept families, since a rule's argument checks are all ANDed.
    int previous = -1;
    for (const int family : seccompSocketFamilies) {
        for (int refused = previous + 1; refused < family; ++refused)
            checkSeccomp(seccomp_rule_add(context, SCMP_ACT_ERRNO(EAFNOSUPPORT), SCMP_SYS(socket), 1,
                                          seccompArgument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(refused))));
        previous = family;
    }
    checkSeccomp(seccomp_rule_add(context, SCMP_ACT_ERRNO(EAFNOSUPPORT), SCMP_SYS(socket), 1,
                                  seccompArgument(0, SCMP_CMP_GT, static_cast<scmp_datum_t>(previous))));
}

void refuseNewNamespaces(scmp_filter_ctx context)
{
    // One rule per flag: a masked comparison checks all the bits of its mask at once.
    for (const scmp_datum_t flag : {CLONE_NEWNS, CLONE_NEWCGROUP, CLONE_NEWUTS, CLONE_NEWIPC, CLONE_NEWUSER,
                                    CLONE_NEWPID, CLONE_NEWNET})
        checkSeccomp(seccomp_rule_add(context, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                      seccompArgument(0, SCMP_CMP_MASKED_EQ, flag, flag)));
}

} // namespace

Descriptor SeccompFilter::program()
{
    SeccompContext context(seccomp_init(SCMP_ACT_ALLOW), seccomp_release);
    if (!context)
        throw UnixSockets::posixError(ENOMEM, ENOMEM);
    for (const int call : seccompRefusedCalls)
        refuseCall(context.get(), call, EPERM);
    // clone3 hides its flags in memory a filter cannot read: without it the C library falls back
    // to clone, whose namespace flags are checked below.
    refuseCall(context.get(), SCMP_SYS(clone3), ENOSYS);
    refuseNewNamespaces(context.get());
    refuseOtherSocketFamilies(context.get());
    checkSeccomp(seccomp_rule_add(context.get(), SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1,
                                  seccompArgument(1, SCMP_CMP_MASKED_EQ, 0xffffffffu, TIOCSTI)));
    checkSeccomp(seccomp_rule_add(context.get(), SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1,
                                  seccompArgument(1, SCMP_CMP_MASKED_EQ, 0xffffffffu, TIOCLINUX)));
    Descriptor file(::memfd_create("keldra-seccomp", MFD_CLOEXEC));
    if (!file.isOpen())
        throw UnixSockets::posixError(errno, EIO);
    checkSeccomp(seccomp_export_bpf(context.get(), file.get()));
    if (::lseek(file.get(), 0, SEEK_SET) != 0)
        throw UnixSockets::posixError(errno, EIO);
    return file;
}

} // namespace sandcell
