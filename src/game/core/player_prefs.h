#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rr::game {

/// The preference store as the game's components call it, resolved through the current runtime's
/// GamePlatform.
struct PlayerPrefs {
    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static void SetInt(std::string_view key, int32_t value);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Makes every write durable against power loss as well.
    static void Save();
};

}  // namespace rr::game
