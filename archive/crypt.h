#pragma once

#include <cstdint>

namespace tolvane {

// Name hashing and the word cipher of the archive format. Both draw on the CryptTable: 1280
// words in five rows of 256; rows 0 to 3 serve the four kinds of name hash, row 4 the cipher.
// The table is a compile-time constant, so hashString and the two block operations may run on
// any thread at any time, before main included.

enum HashKind : uint32_t {
    TableOffset = 0, // modulo the hash-table slot count: where a lookup starts
    NameCheckA = 1,  // first name check of a hash entry
    NameCheckB = 2,  // second name check of a hash entry
    FileKey = 3,     // base of a file key; hashes only the part behind the last backslash
};

// The hash of a zero-terminated name under kind. ASCII letters are folded to capitals; bytes
// 0x80 to 0xFF are used as they are.
uint32_t hashString(const char* name, HashKind kind);

// Decrypt or encrypt in place the byteLength / 4 whole little-endian words at words with key;
// the last one to three bytes of a length that is not a multiple of 4 stay as they are. A
// block must be processed in one call from its first word.
void decryptBlock(void* words, uint32_t byteLength, uint32_t key);
void encryptBlock(void* words, uint32_t byteLength, uint32_t key);

} // namespace tolvane
