#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
    int64_t frame;
};

/// The engine log: every line the game writes, kept for tests and the debug views, and echoed to
/// standard error at or above a chosen level. The kept lines are capped so a long session stays small.
class Log {
public:
    explicit Log(size_t capacity = 20000) : capacity_(capacity) {}

    void info(std::string text) { write(LogLevel::Info, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }
    void write(LogLevel level, std::string text);

    const std::vector<LogEntry>& entries() const { return entries_; }
    std::vector<std::string> errors() const;
    bool contains(std::string_view text) const;
    size_t count(std::string_view text) const;
    void clear() { entries_.clear(); }

    /// Lines at or above this level go to standard error; nullopt-like `silent` keeps them in memory only.
    void setEcho(bool on, LogLevel minLevel = LogLevel::Warning) {
        echo_ = on;
        echoLevel_ = minLevel;
    }
    /// Extra listeners (a test capture, the crash reporter's log) see every line.
    using Listener = std::function<void(const LogEntry&)>;
    void addListener(Listener l) { listeners_.push_back(std::move(l)); }
    void setFrame(int64_t f) { frame_ = f; }

private:
    size_t capacity_;
    std::vector<LogEntry> entries_;
    std::vector<Listener> listeners_;
    bool echo_ = false;
    LogLevel echoLevel_ = LogLevel::Warning;
    int64_t frame_ = 0;
};

}  // namespace rr
