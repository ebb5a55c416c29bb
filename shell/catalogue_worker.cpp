#include "shell/catalogue_worker.h"

#include "platform/error_reason.h"
#include "presentation/catalogue_view.h"

#include <cerrno>
#include <new>
#include <system_error>

namespace tolvane {

std::string workFailureText(const std::exception& error) {
    if (const auto* catalogue = dynamic_cast<const CatalogueError*>(&error)) {
        return catalogueFailureText(*catalogue);
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        if (system->code().category() == std::generic_category() ||
            system->code().category() == std::system_category()) {
            return errorReason(system->code().value());
        }
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return errorReason(ENOMEM);
    }
    return error.what();
}

void CatalogueWorker::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void CatalogueWorker::post(Job job, Failure failed) {
    {
        const std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        jobs_.emplace_back(std::move(job), failed);
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        return;
    }
    try {
        thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
    } catch (const std::system_error& error) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.clear();
        }
        if (failed) {
            failed(workFailureText(error));
        }
    }
}

void CatalogueWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void CatalogueWorker::run(std::stop_token stop) {
    for (;;) {
        std::pair<Job, Failure> next;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [this] { return !jobs_.empty(); })) {
                return;
            }
            next = std::move(jobs_.front());
            jobs_.pop_front();
            running_ = true;
        }
        try {
            next.first(stop);
        } catch (const std::exception& error) {
            if (next.second) {
                next.second(workFailureText(error));
            }
        }
        {
            const std::lock_guard lock(mutex_);
            running_ = false;
        }
        changed_.notify_all();
    }
}

} // namespace tolvane
