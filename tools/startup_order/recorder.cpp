// Records which functions of the application's code run, in the order of their
// first call. That code is compiled with
// -fsanitize-coverage=func,trace-pc-guard: every function, coroutine parts and
// static initialisers included, then calls __sanitizer_cov_trace_pc_guard with a
// guard of its own on entry. The first call clears the guard and keeps the
// address it was called from; later calls return at once.
//
// Calls may come from any thread, and from static initialisers before this
// library's constructor has run: the record is zero-initialised data with an
// atomic count.
//
// STARTUP_ORDER_OUT names the file to write (one line per function, "<library
// path> <offset in hex>" of an address inside it); without it nothing is written.
// STARTUP_ORDER_SECONDS is the time after which it is written; without it the file
// is written when the process ends.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr std::size_t kMaxFunctions = std::size_t{1} << 20;

std::atomic<std::uintptr_t> g_order[kMaxFunctions];
std::atomic<std::size_t> g_count{0};
std::atomic<bool> g_written{false};

void writeRecord()
{
    if (g_written.exchange(true))
        return;
    const char* path = std::getenv("STARTUP_ORDER_OUT");
    if (!path || !*path)
        return;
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

__attribute__((constructor)) void start()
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

__attribute__((destructor)) void finish()
{
    writeRecord();
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) void __sanitizer_cov_trace_pc_guard_init(std::uint32_t* start,
                                                                                std::uint32_t* stop)
{
    for (std::uint32_t* guard = start; guard < stop; ++guard)
        *guard = 1;
}

__attribute__((visibility("default"))) void __sanitizer_cov_trace_pc_guard(std::uint32_t* guard)
{
    if (__atomic_exchange_n(guard, 0u, __ATOMIC_RELAXED) == 0)
        return;
    const std::size_t n = g_count.fetch_add(1, std::memory_order_relaxed);
    if (n < kMaxFunctions)
        g_order[n].store(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)),
                         std::memory_order_release);
}
}
