#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace tolvane {

// Zero-filled allocations, for the archive reader's tables and sector buffers. Every byte of a
// new block is 0. A failed allocation gives nullptr, never an
// exception; requests above MaxZeroedAllocation fail the same way without asking the system.
inline constexpr size_t MaxZeroedAllocation = size_t{1} << 36;

void* allocateZeroed(size_t byteCount);
void releaseZeroed(void* memory); // nullptr is accepted and does nothing

// Owner of a zero-filled array of count values of a trivially copyable type. Empty (data()
// nullptr, size() 0) until allocate succeeds; released when destroyed or reallocated.
template <typename T> class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    ZeroedArray() = default;
    ~ZeroedArray() { releaseZeroed(data_); }
    ZeroedArray(ZeroedArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ZeroedArray& operator=(ZeroedArray&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;

    // Replaces the contents with count zero values; false (and empty) when the byte size
    // overflows or the memory cannot be had. A count of 0 gives an empty array and true.
    bool allocate(size_t count) {
        reset();
        if (count == 0) {
            return true;
        }
        if (count > MaxZeroedAllocation / sizeof(T)) {
            return false;
        }
        data_ = static_cast<T*>(allocateZeroed(count * sizeof(T)));
        if (data_ == nullptr) {
            return false;
        }
        size_ = count;
        return true;
    }
    void reset() {
        releaseZeroed(data_);
        data_ = nullptr;
        size_ = 0;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t index) { return data_[index]; }
    const T& operator[](size_t index) const { return data_[index]; }

  private:
    T* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace tolvane
