// Input: a Windows program's file. Its version is read from the bytes in memory and from a file
// in a scratch folder of the process; both readings agree, and a refusal gives its reason.

#include "fuzz/fuzz_input.h"
#include "play/pe_version.h"

namespace {

using namespace tolvane;
using tolvane::fuzz::require;

constexpr size_t MaxInput = 1u << 18;

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    static const tolvane::fuzz::ScratchFolder folder;
    const std::span<const uint8_t> program = input.rest();
    const ProgramVersionResult fromBytes = readProgramVersion(program);
    require(fromBytes.version.has_value() == (fromBytes.failure == ProgramVersionFailure::None),
            "a reading gives a version or a failure");
    require(fromBytes.version.has_value() == fromBytes.reason.empty(),
            "a failure gives its reason");

    const ProgramVersionResult fromFile = readProgramVersionFile(folder.write("Game.exe", program));
    require(fromFile.version == fromBytes.version && fromFile.failure == fromBytes.failure &&
                fromFile.reason == fromBytes.reason,
            "a program reads the same from a file as from memory");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
