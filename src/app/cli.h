#pragma once

namespace rr::app {

/// The `ramprider` command line: 0 success, 1 a failed check or run, 2 bad usage or input.
int runCli(int argc, char** argv);

}  // namespace rr::app
