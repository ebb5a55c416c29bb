#include "compress/decompress.h"

#include "compress/adpcm.h"
#include "compress/explode.h"
#include "compress/huffman.h"
#include "platform/lasterror.h"
#include "platform/zeroed_memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <zlib.h>

namespace tolvane {

namespace {

// One compression method: the mask bit that names it and the operation that undoes it.
struct DecompressMethod {
    uint32_t maskBit;
    MethodDecompress decompress;
};

// The methods in the order they are applied when compressing (first row first); a sector is
// decompressed walking the rows from the last to the first.
constexpr std::array<DecompressMethod, 5> decompressMethods{{
    {0x40, decompressAdpcmMono},
    {0x80, decompressAdpcmStereo},
    {0x01, decompressHuffman},
    {0x02, decompressZlib},
    {0x08, decompressPkware},
}};

// The mask bits that a row of the table owns; any other bit names a method unknown here.
constexpr uint32_t knownMaskBits() {
    uint32_t bits = 0;
    for (const DecompressMethod& method : decompressMethods) {
        bits |= method.maskBit;
    }
    return bits;
}

// The record the explode callbacks share: the input they read from and the output they fill.
struct ExplodeStreams {
    uint8_t* output;         // receives the decoded bytes
    uint32_t outputPosition; // bytes written so far
    uint32_t outputCapacity; // bytes output can hold
    const uint8_t* input;    // the implode stream
    uint32_t inputPosition;  // bytes handed to explode so far
    uint32_t inputLength;    // bytes in the stream
};

uint32_t readExplodeInput(uint8_t* buffer, uint32_t size, void* context) {
    auto& streams = *static_cast<ExplodeStreams*>(context);
    const uint32_t n = std::min(size, streams.inputLength - streams.inputPosition);
    std::copy_n(streams.input + streams.inputPosition, n, buffer);
    streams.inputPosition += n;
    return n;
}

uint32_t writeExplodeOutput(const uint8_t* buffer, uint32_t size, void* context) {
    auto& streams = *static_cast<ExplodeStreams*>(context);
    const uint32_t n = std::min(size, streams.outputCapacity - streams.outputPosition);
    std::copy_n(buffer, n, streams.output + streams.outputPosition);
    streams.outputPosition += n;
    return n;
}

// Whether the byte ranges [a, a + aLength) and [b, b + bLength) share a byte. A null range
// shares nothing.
bool rangesOverlap(const uint8_t* a, uint64_t aLength, const uint8_t* b, uint64_t bLength) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const uint64_t x = reinterpret_cast<uintptr_t>(a);
    const uint64_t y = reinterpret_cast<uintptr_t>(b);
    return x < y + bLength && y < x + aLength;
}

} // namespace

bool decompressSector(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength) {
    if (out == nullptr || outLength == nullptr || in == nullptr || inLength == 0 ||
        *outLength < inLength) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    const uint32_t capacity = *outLength;
    if (inLength == capacity) { // a stored sector: no mask byte
        if (out != in) {
            std::memmove(out, in, inLength);
        }
        return true;
    }

    const uint8_t mask = in[0];
    if ((mask & ~knownMaskBits()) != 0) {
        return false;
    }
    const uint8_t* data = in + 1;
    uint32_t length = inLength - 1;

    // A method writes up to the capacity into its target, so the target's whole capacity must
    // stay clear of the bytes it reads.
    int pending = std::popcount(mask);
    ZeroedArray<uint8_t> scratch;
    if (pending >= 2 || (pending == 1 && rangesOverlap(out, capacity, data, length))) {
        if (!scratch.allocate(capacity)) {
            return false;
        }
    }

    for (auto method = decompressMethods.rbegin(); method != decompressMethods.rend(); ++method) {
        if ((mask & method->maskBit) == 0) {
            continue;
        }
        --pending;
        // The last method writes into out; the ones before alternate back from there.
        uint8_t* target = pending % 2 == 0 ? out : scratch.data();
        if (rangesOverlap(target, capacity, data, length)) {
            target = rangesOverlap(scratch.data(), capacity, data, length) ? out : scratch.data();
        }
        uint32_t produced = capacity;
        method->decompress(target, &produced, data, length);
        data = target;
        length = std::min(produced, capacity);
    }

    if (data != out) {
        std::memmove(out, data, length);
    }
    *outLength = length;
    return true;
}

void decompressZlib(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength) {
    uLongf produced = *outLength;
    const int result = uncompress(out, &produced, in, inLength);
    *outLength = result == Z_OK ? static_cast<uint32_t>(produced) : 0;
}

void decompressPkware(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength) {
    ExplodeStreams streams{out, 0, *outLength, in, 0, inLength};
    explode(readExplodeInput, writeExplodeOutput, &streams);
    *outLength = streams.outputPosition;
}

} // namespace tolvane
