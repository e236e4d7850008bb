/*
 * Appends lines to a file and reports only the first failure.
 */
#include "platform/analytics/json_lines.h"

#include <system_error>

namespace rr::platform {

JsonLinesFile::JsonLinesFile(std::filesystem::path file, ErrorSink errors, std::string what)
    : path_(std::move(file)), errors_(std::move(errors)), what_(std::move(what)) {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    // A failed open is not reported here; the stream stays in its error state and the first
    // appendLine tells of it.
    out_.open(path_, std::ios::app);
}

void JsonLinesFile::appendLine(const std::string& text) {
    out_ << text << '\n' << std::flush;
    if (out_ || failed_) return;
    failed_ = true;
    errors_("cannot write " + path_.string() + "; " + what_ + " are not kept");
}

}  // namespace rr::platform
