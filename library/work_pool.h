#pragma once

// A pool of threads over numbered pieces of work: each thread takes the next number until none
// is left, so that a slow piece holds up one thread only, and nothing more is in flight than
// one piece a thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace cantorelle::library {

// The number of threads to use by default: the cores this process may run on.
int DefaultJobs();

// Runs work(i) for each i in [0, count) on `jobs` threads (at least one, at most count). The
// calling thread waits, calling tick every interval and once at the end. When cancel becomes
// true, no further piece is started. work must not throw.
void RunInPool(std::size_t count, int jobs, const std::function<void(std::size_t)>& work,
               const std::function<void()>& tick, std::chrono::milliseconds interval,
               const std::atomic<bool>* cancel = nullptr);

}  // namespace cantorelle::library
