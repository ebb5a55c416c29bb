#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

namespace tolvane {

// Why catalogue work failed, in French, for a message: the catalogue's own reasons as
// catalogueFailureText gives them, a system's refusal (a thread that cannot be started, say) in
// its words, anything else as it describes itself.
std::string workFailureText(const std::exception& error);

// Runs catalogue work on a thread of its own, one job after the other in the order asked, so
// that the window's thread never waits for the catalogue (another program holding its write
// lock, a folder being walked). A job answers by posting back to the window itself; an
// exception that leaves a job is caught here and handed to the job's failure callback with its
// reason, on the worker's thread.
class CatalogueWorker {
  public:
    // What runs on the worker's thread; stop is requested when the worker goes.
    using Job = std::function<void(std::stop_token stop)>;
    // Told why a job failed, in French.
    using Failure = std::function<void(const std::string& reason)>;

    CatalogueWorker() = default;
    // As stop() does.
    ~CatalogueWorker() { stop(); }
    CatalogueWorker(const CatalogueWorker&) = delete;
    CatalogueWorker& operator=(const CatalogueWorker&) = delete;

    // Runs job after those asked before; the thread starts with the first job. A thread that
    // cannot be started is told to failed at once, on the calling thread. Nothing once the
    // worker is stopped.
    void post(Job job, Failure failed);
    // Asks the running job to stop and waits for it; the jobs not started yet are dropped, and
    // so is any job posted later.
    void stop();
    // Waits until every job asked so far has run (tests, and a caller that must see the result).
    void waitUntilIdle();

  private:
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::pair<Job, Failure>> jobs_;
    bool running_ = false; // a job taken from jobs_ is running
    bool stopped_ = false;
    // Last, so that it is joined before the queue goes.
    std::jthread thread_;
};

} // namespace tolvane
