#include "engine/files/pending_names.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace bypass {

namespace {

// The handlers only read the slots and call unlinkat, both safe in a signal
// handler.

constexpr int pendingSlots = 64;
enum : int { slotFree, slotClaimed, slotActive };

struct PendingName {
    std::atomic<int> state{slotFree};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers read the slots");

PendingName pendingNames[pendingSlots];
const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void removePendingNamesAndDie(int signalNumber) {
    for (PendingName& slot : pendingNames) {
        if (slot.state.load(std::memory_order_acquire) == slotActive) {
            ::unlinkat(slot.folder, slot.name, 0);
        }
    }
    // The program then dies of the signal, as it would have without the handler:
    // the signal is blocked while the handler runs and arrives when it returns.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signalNumber, &standard, nullptr);
    ::raise(signalNumber);
}

void installSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signalNumber : endingSignals) {
            struct sigaction current {};
            if (::sigaction(signalNumber, nullptr, &current) != 0) {
                continue;
            }
            // A signal the program ignores or handles itself is left to it.
            if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction handler {};
            handler.sa_handler = removePendingNamesAndDie;
            sigemptyset(&handler.sa_mask);
            for (int other : endingSignals) {
                sigaddset(&handler.sa_mask, other);
            }
            ::sigaction(signalNumber, &handler, nullptr);
        }
    });
}

} // namespace

int keepPendingName(int folder, const std::string& name) {
    installSignalHandlers();
    for (int i = 0; i < pendingSlots; ++i) {
        PendingName& slot = pendingNames[i];
        int expected = slotFree;
        if (slot.state.compare_exchange_strong(expected, slotClaimed, std::memory_order_acquire)) {
            slot.folder = folder;
            const size_t length = std::min(name.size(), sizeof slot.name - 1);
            std::memcpy(slot.name, name.data(), length);
            slot.name[length] = '\0';
            slot.state.store(slotActive, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void forgetPendingName(int slot) {
    if (slot >= 0) {
        pendingNames[slot].state.store(slotFree, std::memory_order_release);
    }
}

} // namespace bypass
