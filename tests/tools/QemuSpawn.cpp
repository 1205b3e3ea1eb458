// Preloaded into the test programs of a cross build. QEMU's user-mode emulator before version 8
// refuses the clone flag that returns a process descriptor, while the host kernel answers the
// toolkit's probe for such descriptors: the toolkit then takes them for supported and cannot start
// any process. Reporting the probe as unknown makes it start processes with a plain fork.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

constexpr long ByProcessDescriptor = 3;  // waitid's P_PIDFD

using Syscall = long (*)(long, ...);

// The emulator passes the preload to every program it runs; the host's own programs must not get it.
[[gnu::constructor]] void ForgetPreload() { unsetenv("LD_PRELOAD"); }

}  // namespace

extern "C" long syscall(long number, ...) {
    va_list list;
    va_start(list, number);
    long a[6];
    for (long& argument : a) argument = va_arg(list, long);
    va_end(list);
    if (number == SYS_waitid && a[0] == ByProcessDescriptor) {
        errno = ENOSYS;
        return -1;
    }
    static const Syscall next = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
