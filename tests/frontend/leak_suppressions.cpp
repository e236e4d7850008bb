// SDL starts D-Bus when a display is present, and D-Bus keeps a few allocations for the life of the
// process. Leak checks of the test binary skip those; everything else is still checked.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
