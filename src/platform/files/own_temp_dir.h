#pragma once
#include <filesystem>
#include <string_view>

namespace rr::platform {

/// Makes a fresh directory of this process under the system's temporary directory, named
/// `ramprider-<pid>-<purpose>-XXXXXX`. The first time in a process for a temporary directory, it
/// removes the ones that processes of this user which are gone left behind: a crash or a kill skips
/// their own clean-up. Throws std::system_error when no directory can be made.
std::filesystem::path makeOwnTempDir(std::string_view purpose);

/// Removes the directories of that name whose process is gone (done by makeOwnTempDir); how many.
int removeStaleTempDirs();

}  // namespace rr::platform
