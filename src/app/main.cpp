/*
 * Passes the arguments to runCli and returns its exit code.
 */
#include "app/cli.h"

int main(int argc, char** argv) { return rr::app::runCli(argc, argv); }
