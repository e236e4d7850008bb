// Feeds arbitrary bytes to the readers of the bike's tuning, the menus' data files and the world clock's
// answer.
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.h"
#include "json_mutator.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    return rr::fuzz::mutateJson(data, size, maxSize, seed, {"Bikes", "LoadTime", "name", "price", "color", "Sectors", "coins",
                                                        "weight", "FreeTurn", "hours", "Days", "unit", "amount",
                                                        "dateTime"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::fuzz::readDataFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
