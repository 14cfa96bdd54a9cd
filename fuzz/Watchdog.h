#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace rtf::fuzz {

// Times each input itself: libFuzzer's -timeout alarm can land on one of Qt's threads, where
// libFuzzer ignores it. An input that runs longer than a second aborts the run, and libFuzzer
// saves it as a crash.
class Watchdog
{
public:
    explicit Watchdog() { started().store(now(), std::memory_order_relaxed); }
    ~Watchdog() { started().store(0, std::memory_order_relaxed); }

    // Starts the thread that watches; call once.
    static void start()
    {
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const long long since = started().load(std::memory_order_relaxed);
                if (since != 0 && now() - since > kLimitMs) {
                    std::fprintf(stderr, "==watchdog== an input took more than %lld ms\n",
                                 kLimitMs);
                    std::abort();
                }
            }
        }).detach();
    }

private:
    static constexpr long long kLimitMs = 1000;

    static long long now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    }
    static std::atomic<long long> &started()
    {
        static std::atomic<long long> value{0};
        return value;
    }
};

} // namespace rtf::fuzz
