#pragma once

// What the fuzz targets and the seed maker share: the reader that splits a fuzz input into the
// fields a target needs, the common entry of every target, the writer that lays out seeds the
// same way, the check that stops a run on a broken property, and a private scratch folder for
// targets that need files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tolvane::fuzz {

// Takes fields from the front of a fuzz input, little-endian. Invariant: never reads at or past
// the input's end; a field that runs past it takes the bytes that are left, 0 for the rest.
class InputReader {
  public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return static_cast<uint8_t>(little(1)); }
    uint16_t le16() { return static_cast<uint16_t>(little(2)); }
    uint32_t le32() { return static_cast<uint32_t>(little(4)); }

    // Up to count bytes, fewer when the input ends first.
    std::span<const uint8_t> bytes(size_t count) {
        const size_t taken = std::min(count, size_ - position_);
        const std::span<const uint8_t> field(data_ + position_, taken);
        position_ += taken;
        return field;
    }
    std::span<const uint8_t> rest() { return bytes(size_ - position_); }
    std::string_view text(size_t count) { return asText(bytes(count)); }

    static std::string_view asText(std::span<const uint8_t> field) {
        return {reinterpret_cast<const char*>(field.data()), field.size()};
    }

  private:
    uint64_t little(size_t count) {
        uint64_t value = 0;
        for (size_t i = 0; i < count && position_ < size_; ++i) {
            value |= uint64_t{data_[position_++]} << (8 * i);
        }
        return value;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0; // next byte to take, at most size_
};

// The whole of a target's libFuzzer entry around its one hook:
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
//   }
//
// An input longer than maxInput is passed over (past its target's cap, length only slows the
// search); any other is handed to fuzzOne as a reader from its first byte. Answers 0, as
// libFuzzer asks of every entry.
template <typename Hook>
int runTarget(const uint8_t* data, size_t size, size_t maxInput, Hook fuzzOne) {
    if (size <= maxInput) {
        InputReader input(data, size);
        fuzzOne(input);
    }
    return 0;
}

// Lays out a seed field by field, in the order an InputReader takes them back.
class InputWriter {
  public:
    InputWriter& byte(uint8_t value) { return little(value, 1); }
    InputWriter& le16(uint16_t value) { return little(value, 2); }
    InputWriter& le32(uint32_t value) { return little(value, 4); }
    InputWriter& bytes(std::span<const uint8_t> field) {
        bytes_.insert(bytes_.end(), field.begin(), field.end());
        return *this;
    }
    InputWriter& text(std::string_view field) {
        bytes_.insert(bytes_.end(), field.begin(), field.end());
        return *this;
    }
    const std::vector<uint8_t>& result() const { return bytes_; }

  private:
    InputWriter& little(uint64_t value, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
        return *this;
    }

    std::vector<uint8_t> bytes_;
};

// Stops the run when a property the code under test promises does not hold, so that both the
// fuzzer and the corpus replay report the input.
inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "broken property: %s\n", property);
        std::abort();
    }
}

// A folder of its own for the life of the process, on the memory file system when there is one
// (the targets that write files run thousands of times a second), removed with its contents at
// exit.
class ScratchFolder {
  public:
    ScratchFolder() {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path(error);
        std::string pattern = (base / "tolvane-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Replaces the file name in the folder with bytes and returns its path.
    std::string write(const char* name, std::span<const uint8_t> bytes) const {
        const std::string file = (path_ / name).string();
        writeAt(file, bytes);
        return file;
    }

    // Replaces the file at path (in a scratch folder) with bytes.
    static void writeAt(const std::string& file, std::span<const uint8_t> bytes) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        require(out != nullptr, "a scratch file can be created");
        const bool written =
            bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        require(std::fclose(out) == 0 && written, "a scratch file can be written");
    }

    // Removes every entry of the folder, leaving it empty.
    void empty() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

  private:
    std::filesystem::path path_;
};

} // namespace tolvane::fuzz
