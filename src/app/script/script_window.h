#pragma once
#include <memory>
#include <string>

namespace rr::app {
class GameSession;
}

namespace rr::app::script {

/// The front end's window showing a script's run: each frame is drawn as it ends, paced to the frame
/// rate so a person can follow it. The run itself stays the headless one: the window takes no input
/// and its size is the device screen the script has set.
class ScriptWindow {
public:
    /// Whether this binary has the front end.
    static bool available();

    /// Opens the window; throws std::runtime_error with the reason when it cannot.
    ScriptWindow(GameSession& session, double frameRate);
    ~ScriptWindow();
    ScriptWindow(const ScriptWindow&) = delete;
    ScriptWindow& operator=(const ScriptWindow&) = delete;

    /// Draws the frame that has just run; false once the window has been closed.
    bool show();
    /// Draws the current state and writes it as a PNG; false with `error` set when the file cannot be
    /// written.
    bool screenshot(const std::string& path, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rr::app::script
