// Input: a mode byte, a 32-bit capacity field, then the data (the capacity is unused in a round
// trip). Mode bit 7 clear: the data is an
// implode stream, pulled in reads of (mode * 8) bytes (2048 for mode 0) into an output that
// keeps at most the capacity field modulo MaxOutput + 1 bytes. Mode bit 7 set: the data is
// compressed by the test encoder (literal coding from bit 0, dictionary bits 4 + (bits 1-2) %
// 3) and must explode back to itself.

#include "compress/explode.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/implode_encoder.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

using namespace tolvane;
using tolvane::fuzz::require;

constexpr size_t MaxInput = 1u << 16;
constexpr uint32_t MaxOutput = 1u << 20;
constexpr uint32_t MaxReadRequest = 2048;
constexpr uint32_t MaxWritePiece = 4096;
constexpr uint8_t RoundTrip = 0x80;
constexpr size_t MinStream = 5;

struct Streams {
    std::span<const uint8_t> input;
    size_t inputPosition = 0;
    uint32_t readSize = MaxReadRequest; // bytes handed out by one read, at most
    std::vector<uint8_t> output;
    uint32_t capacity = 0; // bytes output keeps
    size_t writes = 0;
    bool refused = false; // a write kept fewer bytes than it was given
};

uint32_t readStream(uint8_t* buffer, uint32_t size, void* context) {
    auto& streams = *static_cast<Streams*>(context);
    require(size <= MaxReadRequest, "a read asks for at most 2048 bytes");
    const size_t n =
        std::min<size_t>({size, streams.readSize, streams.input.size() - streams.inputPosition});
    std::copy_n(streams.input.begin() + static_cast<std::ptrdiff_t>(streams.inputPosition), n,
                buffer);
    streams.inputPosition += n;
    return static_cast<uint32_t>(n);
}

uint32_t writeOutput(const uint8_t* buffer, uint32_t size, void* context) {
    auto& streams = *static_cast<Streams*>(context);
    require(size > 0 && size <= MaxWritePiece, "decoded bytes come in pieces of 1 to 4096");
    ++streams.writes;
    const size_t n = std::min<size_t>(size, streams.capacity - streams.output.size());
    streams.refused = streams.refused || n < size;
    streams.output.insert(streams.output.end(), buffer, buffer + n);
    return static_cast<uint32_t>(n);
}

void explodeHostile(uint8_t mode, uint32_t capacityField, std::span<const uint8_t> stream) {
    Streams streams;
    streams.input = stream;
    streams.readSize = mode == 0 ? MaxReadRequest : uint32_t{mode} * 8;
    streams.capacity = capacityField % (MaxOutput + 1);
    const ExplodeResult result = explode(readStream, writeOutput, &streams);
    require(result != ExplodeResult::BadHeader || streams.writes == 0,
            "a bad header writes nothing");
    require((result == ExplodeResult::OutputFull) == streams.refused,
            "OutputFull is reported exactly when a write was refused");
}

void roundTrip(uint8_t mode, std::span<const uint8_t> data) {
    const auto literals =
        (mode & 1) != 0 ? test::ImplodeLiterals::Ascii : test::ImplodeLiterals::Binary;
    const int dictionaryBits = 4 + ((mode >> 1) & 3) % 3;
    const std::vector<uint8_t> stream = test::implodeStream(data, literals, dictionaryBits);
    Streams streams;
    streams.input = stream;
    streams.capacity = MaxOutput;
    const ExplodeResult result = explode(readStream, writeOutput, &streams);
    // The empty content's stream is 4 bytes, below the 5 that explode takes as a stream.
    require(result == ExplodeResult::Done || (data.empty() && stream.size() < MinStream),
            "a valid stream decodes to its end code");
    require(std::equal(streams.output.begin(), streams.output.end(), data.begin(), data.end()),
            "explode gives back what was imploded");
}

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    const uint8_t mode = input.byte();
    const uint32_t capacityField = input.le32();
    if ((mode & RoundTrip) != 0) {
        roundTrip(mode, input.rest());
    } else {
        explodeHostile(mode, capacityField, input.rest());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
