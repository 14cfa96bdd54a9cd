#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <time.h>

namespace rtf::fuzz {

// Times each input itself: libFuzzer's -timeout alarm can land on one of Qt's threads, where
// libFuzzer ignores it. An input that takes more than a second of the fuzzing thread's CPU time
// aborts the run, and libFuzzer saves it as a crash. CPU time, not wall time, so that a loaded
// machine does not make a fast input look slow.
class Watchdog
{
public:
    explicit Watchdog() { started().store(now(), std::memory_order_relaxed); }
    ~Watchdog() { started().store(kIdle, std::memory_order_relaxed); }

    // Starts the thread that watches the calling thread, which runs the inputs; call once.
    static void start()
    {
        pthread_getcpuclockid(pthread_self(), &clock());
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const long long since = started().load(std::memory_order_relaxed);
                if (since != kIdle && now() - since > kLimitMs) {
                    std::fprintf(stderr, "==watchdog== an input took more than %lld ms\n",
                                 kLimitMs);
                    std::abort();
                }
            }
        }).detach();
    }

private:
    static constexpr long long kLimitMs = 1000;
    static constexpr long long kIdle = -1;

    static long long now()
    {
        timespec t{};
        clock_gettime(clock(), &t);
        return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
    }
    static clockid_t &clock()
    {
        static clockid_t id = CLOCK_THREAD_CPUTIME_ID;
        return id;
    }
    static std::atomic<long long> &started()
    {
        static std::atomic<long long> value{kIdle};
        return value;
    }
};

} // namespace rtf::fuzz
