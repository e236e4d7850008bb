#pragma once
#include <optional>
#include <string>
#include <variant>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace rr {

class GameObject;

/// A value passed to a named operation or read from a described field.
using Value = std::variant<std::monostate, bool, int, float, std::string, Vec3, Ref<GameObject>>;

/// The argument kinds a named operation may take.
enum class ArgKind { None, Int, Float, Bool, String, Object };

const char* argKindName(ArgKind k);
/// A short human text of a value ("true", "3", "0.25", "(1, 2, 3)", the object's name).
std::string toString(const Value& v);
/// Converts a value to the kind an operation takes: numbers convert between themselves, text parses.
std::optional<Value> convertArg(const Value& v, ArgKind kind);

}  // namespace rr
