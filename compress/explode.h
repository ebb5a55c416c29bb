#pragma once

// Explode: the decoder of the implode compressed format (the format's notes are in
// compress/implode_codes.h).
//
// explode() pulls the compressed stream through `read` and pushes the decoded bytes through
// `write`, both called with `context`. It keeps at most one read's worth of input and the last
// 4096 decoded bytes (the longest distance a copy can reach); a read is asked for at most 2048
// bytes. Decoded bytes reach `write` in pieces of at most 4096 bytes, in order, and always
// before explode returns, whatever the result.
//
// Results:
//   Done        the end code was read; every byte before it was written.
//   BadHeader   the first read gave fewer than 5 bytes (the shortest stream that decodes
//               anything), or a header byte is out of range (literal coding other than 0 or
//               1, dictionary bits other than 4, 5 or 6). Nothing was written.
//   InputEnded  the input ran out inside a token or before the end code; the tokens decoded
//               whole were written.
//   BadDistance a copy reached before the first decoded byte; what came before it was written.
//   OutputFull  `write` kept fewer bytes than it was given; decoding stopped there.

#include <cstdint>

namespace tolvane {

// Copies up to `size` bytes of the compressed stream into `buffer` and returns how many it
// copied (no more than `size`); 0 once the stream is used up.
using ExplodeRead = uint32_t (*)(uint8_t* buffer, uint32_t size, void* context);

// Takes the `size` decoded bytes at `buffer`; returns how many it kept, fewer than `size`
// when the destination is full.
using ExplodeWrite = uint32_t (*)(const uint8_t* buffer, uint32_t size, void* context);

enum class ExplodeResult { Done, BadHeader, InputEnded, BadDistance, OutputFull };

ExplodeResult explode(ExplodeRead read, ExplodeWrite write, void* context);

} // namespace tolvane
