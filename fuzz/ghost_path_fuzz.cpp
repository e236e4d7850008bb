// Feeds arbitrary bytes to the reader of a recorded rider's path file.
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"
#include "json_mutator.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    return rr::fuzz::mutateJson(data, size, maxSize, seed, {"format", "poses"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::fuzz::readGhostPath(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
