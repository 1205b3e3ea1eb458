#include "Interrupts.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace {

// Read by the workers too, so an atomic rather than a sig_atomic_t.
std::atomic<bool> Came = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

extern "C" void OnInterrupt(int) { Came = true; }

}  // namespace

void CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool Interrupted() { return Came; }
