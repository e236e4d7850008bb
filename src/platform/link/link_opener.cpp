#include "platform/link/link_opener.h"

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

namespace rr::platform {

bool DesktopLinkOpener::open(std::string_view url) {
    std::string arg(url);
    // Only http(s) links: anything else (a leading "-", a file path) is not one of ours.
    if (arg.rfind("https://", 0) != 0 && arg.rfind("http://", 0) != 0) return false;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A second fork lets the browser outlive us without leaving a zombie behind: the middle
        // process exits at once and the opener is adopted by init.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            char prog[] = "xdg-open";
            char* argv[] = {prog, arg.data(), nullptr};
            execvp(prog, argv);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace rr::platform
