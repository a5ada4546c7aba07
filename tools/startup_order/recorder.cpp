// Records which functions of an instrumented library run, in the order of their
// first call. Loaded with LD_PRELOAD into a program whose code was compiled with
// -finstrument-functions-after-inlining; every instrumented function then calls
// __cyg_profile_func_enter, which lands here.
//
// Each distinct function address is kept once. The set is an open-addressing
// table of atomics, so calls from any thread need no lock, and static
// initialisers may call in before this library's own constructor has run (the
// tables are zero-initialised data).
//
// STARTUP_ORDER_OUT names the file to write (one line per function:
// "<library path> <offset in hex>"), STARTUP_ORDER_SECONDS the time after which it
// is written; without it the file is written when the process ends.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr std::size_t kSlots = std::size_t{1} << 21;
constexpr std::size_t kMaxFunctions = std::size_t{1} << 20;

std::atomic<std::uintptr_t> g_slots[kSlots];
std::atomic<std::uintptr_t> g_order[kMaxFunctions];
std::atomic<std::size_t> g_count{0};
std::atomic<bool> g_written{false};

__attribute__((no_instrument_function)) void remember(std::uintptr_t address)
{
    std::size_t i = (address * 0x9E3779B97F4A7C15ull) >> (64 - 21);
    for (;;) {
        std::uintptr_t seen = g_slots[i].load(std::memory_order_acquire);
        if (seen == address)
            return;
        if (seen == 0) {
            if (g_slots[i].compare_exchange_strong(seen, address, std::memory_order_acq_rel)) {
                const std::size_t n = g_count.fetch_add(1, std::memory_order_relaxed);
                if (n < kMaxFunctions)
                    g_order[n].store(address, std::memory_order_release);
                return;
            }
            if (seen == address)
                return;
        }
        i = (i + 1) & (kSlots - 1);
    }
}

__attribute__((no_instrument_function)) void writeRecord()
{
    if (g_written.exchange(true))
        return;
    const char* path = std::getenv("STARTUP_ORDER_OUT");
    if (!path)
        path = "startup_order.record";
    std::FILE* out = std::fopen(path, "w");
    if (!out)
        return;
    std::size_t n = g_count.load(std::memory_order_acquire);
    if (n > kMaxFunctions)
        n = kMaxFunctions;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uintptr_t address = g_order[k].load(std::memory_order_acquire);
        Dl_info info{};
        if (address == 0 || !dladdr(reinterpret_cast<void*>(address), &info) || !info.dli_fname)
            continue;
        std::fprintf(out, "%s %lx\n", info.dli_fname,
                     static_cast<unsigned long>(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
    }
    std::fclose(out);
}

__attribute__((constructor, no_instrument_function)) void start()
{
    const char* seconds = std::getenv("STARTUP_ORDER_SECONDS");
    if (seconds && std::atof(seconds) > 0) {
        const double delay = std::atof(seconds);
        std::thread([delay] {
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            writeRecord();
        }).detach();
    }
}

__attribute__((destructor, no_instrument_function)) void finish()
{
    writeRecord();
}

} // namespace

extern "C" {
__attribute__((no_instrument_function, visibility("default"))) void __cyg_profile_func_enter(void* function,
                                                                                             void*)
{
    remember(reinterpret_cast<std::uintptr_t>(function));
}

__attribute__((no_instrument_function, visibility("default"))) void __cyg_profile_func_exit(void*, void*) {}
}
