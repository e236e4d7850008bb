// Feeds arbitrary bytes to every reader of the courses folder. A course that passes the checks is
// also built, since field kinds and references are only checked while building.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "course_loader_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::game::loadCourseInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
