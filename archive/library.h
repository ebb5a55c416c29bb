#pragma once

#include "archive/records.h"
#include "platform/zeroed_memory.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace tolvane {

// A list of handles whose storage the library owns, not the records. Every insertion and
// removal replaces the array by a fresh one of the new size; a removal whose new array cannot
// be had compacts the old one in place instead.
template <typename T> class HandleList {
  public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T* at(size_t index) const { return storage_[index]; }
    T* back() const { return storage_[count_ - 1]; }

    bool contains(const T* item) const { return indexOf(item) < count_; }

    // The array the list needs for one more entry, allocated before the caller commits to
    // the insertion so that a failed allocation changes nothing.
    bool prepareInsert(ZeroedArray<T*>* next) const { return next->allocate(count_ + 1); }

    // Fills next (from prepareInsert) with the current entries and item, and installs it.
    void insert(ZeroedArray<T*>&& next, T* item) {
        for (size_t i = 0; i < count_; ++i) {
            next[i] = storage_[i];
        }
        next[count_] = item;
        storage_ = std::move(next);
        ++count_;
    }

    // Takes item out, keeping the others in their order. False when item is not listed.
    bool remove(const T* item) {
        const size_t index = indexOf(item);
        if (index >= count_) {
            return false;
        }
        removeAt(index);
        return true;
    }

    void removeAt(size_t index) {
        ZeroedArray<T*> next;
        if (count_ == 1) {
            storage_.reset();
        } else if (next.allocate(count_ - 1)) {
            for (size_t i = 0, kept = 0; i < count_; ++i) {
                if (i != index) {
                    next[kept++] = storage_[i];
                }
            }
            storage_ = std::move(next);
        } else {
            for (size_t i = index; i + 1 < count_; ++i) {
                storage_[i] = storage_[i + 1];
            }
            storage_[count_ - 1] = nullptr;
        }
        --count_;
    }

    // Insertion sort: each entry moves toward the front while ahead(entry in front, entry)
    // holds, so entries for which it never holds keep their order.
    template <typename MovesAhead> void insertionSort(MovesAhead movesAhead) {
        for (size_t i = 1; i < count_; ++i) {
            T* moving = storage_[i];
            size_t j = i;
            while (j > 0 && movesAhead(storage_[j - 1], moving)) {
                storage_[j] = storage_[j - 1];
                --j;
            }
            storage_[j] = moving;
        }
    }

    void clear() {
        storage_.reset();
        count_ = 0;
    }

  private:
    size_t indexOf(const T* item) const {
        size_t i = 0;
        while (i < count_ && storage_[i] != item) {
            ++i;
        }
        return i;
    }

    ZeroedArray<T*> storage_; // at least count_ entries
    size_t count_ = 0;
};

// The reader's process-wide state, built on first use (the start-up: the table keys, and the
// executable's directory as the base directory) and destroyed at exit, which releases every
// file and archive still open. The lists and the base directory change only with lock held, so that
// threads may open, read and close different archives at the same time; the keys and the locale
// never change after start-up.
struct LibraryState {
    LibraryState();
    ~LibraryState();
    LibraryState(const LibraryState&) = delete;
    LibraryState& operator=(const LibraryState&) = delete;

    std::mutex lock;
    HandleList<Archive> openArchives;  // highest priority first, then order of opening
    HandleList<ArchiveFile> openFiles; // in order of opening
    const uint32_t hashTableKey;
    const uint32_t blockTableKey;
    std::string baseDirectory;  // executable's directory ending in "/", or empty
    uint32_t currentLocale = 0; // the locale a probe must match; nothing changes it
};

LibraryState& libraryState();

// Makes path, which must name an existing directory, the base of relative archive paths
// (a "/" is appended when missing). Fails with error 87 for a missing or empty path, and
// without an error code for a path longer than 260 characters (or of exactly 260 not ending
// in a slash) or one that is not a directory.
bool setBaseDirectory(const char* path);

// Records what lastCutFailure() answers on the calling thread.
void setLastCutFailure(CutFailure failure);

// An absolute path unchanged; a relative one with the base directory in front.
std::string completePath(const char* path);

// Orders openArchives by descending priority, equal priorities keeping their order. The
// caller holds the library's lock.
void sortArchivesByPriority();

} // namespace tolvane
