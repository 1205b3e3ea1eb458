#include "Interrupts.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

// Read by the workers too, so an atomic rather than a sig_atomic_t.
std::atomic<bool> Came = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");
// The pipe the handler writes a byte to: never drained, so that it stays readable.
int Readable = -1, Writable = -1;

extern "C" void OnInterrupt(int) {
    Came = true;
    const int saved = errno;
    if (Writable >= 0) {
        const ssize_t written = write(Writable, "!", 1);
        static_cast<void>(written);  // a full pipe is readable already
    }
    errno = saved;
}

}  // namespace

void CatchInterrupts() {
    if (int ends[2]; Readable < 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        Readable = ends[0];
        Writable = ends[1];
    }
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool Interrupted() { return Came; }

int InterruptDescriptor() { return Readable; }
