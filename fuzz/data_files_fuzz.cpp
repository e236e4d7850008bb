// Feeds arbitrary bytes to the readers of the bike's tuning and of the menus' data files.
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"
#include "json_mutator.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    return rr::fuzz::mutateJson(data, size, maxSize, seed, {"Bikes", "LoadTime", "name", "price", "color"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::fuzz::readDataFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
