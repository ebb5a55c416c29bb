#pragma once

#include <cstdint>

namespace tolvane {

// The signature shared by every sector decompression method. On entry *outLength holds the
// capacity of out; on return it holds the number of bytes produced, never more than the
// capacity. A method has no failure result: bad input yields a short (possibly empty) output.
using MethodDecompress = void (*)(uint8_t* out, uint32_t* outLength, const uint8_t* in,
                                  uint32_t inLength);

// Undoes the methods named by the mask byte in[0] of a compressed archive sector and leaves the
// result in out. *outLength: capacity on entry, produced length on success. An input as long
// as the capacity is a stored sector and is moved to out unchanged. Returns false (last error
// 87) for missing arguments, an empty input or an input longer than the capacity, and false
// without an error code for a mask bit that belongs to no method.
bool decompressSector(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength);

// Mask bit 0x02: one zlib-wrapped deflate stream, inflated in one pass. A stream that fails to
// inflate (corrupt data, a failed check value, more output than the capacity) produces 0 bytes,
// since nothing it wrote can be trusted.
void decompressZlib(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength);

// Mask bit 0x08: one stream of the implode format, exploded. Produces the bytes the stream
// decoded before its end code, before an invalid token or before its input ran out, cut at the
// capacity; a stream shorter than 5 bytes or with a bad header produces 0 bytes.
void decompressPkware(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength);

} // namespace tolvane
