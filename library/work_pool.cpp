/*
 * Runs numbered pieces of work on several threads while the caller waits and ticks. The threads
 * draw numbers from one atomic counter, and a count kept under the mutex tells the caller when the
 * last has left its loop.
 */
#include "library/work_pool.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace cantorelle::library {

int DefaultJobs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return std::max(1, CPU_COUNT(&set));
  }
  // hardware_concurrency may return 0 when the number is not known, hence the least of one.
  return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

void RunInPool(std::size_t count, int jobs, const std::function<void(std::size_t)>& work,
               const std::function<void()>& tick, std::chrono::milliseconds interval,
               const std::atomic<bool>* cancel) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = 0;
  const std::size_t threads =
      std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, jobs)));
  {
    // The jthreads join when this block ends, so the last tick below runs after they have
    // finished.
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    running = threads;
    for (std::size_t t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        for (;;) {
          if (cancel && cancel->load(std::memory_order_relaxed)) {
            break;
          }
          const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
          if (i >= count) {
            break;
          }
          work(i);
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
      });
    }
    std::unique_lock lock(mutex);
    while (running > 0) {
      if (!finished.wait_for(lock, interval, [&] { return running == 0; }) && tick) {
        // The mutex is released during tick, or a slow one would hold up threads that want to
        // count themselves out.
        lock.unlock();
        tick();
        lock.lock();
      }
    }
  }
  if (tick) {
    tick();
  }
}

}  // namespace cantorelle::library
