/*
 * Turns a JSON tree into indented text by recursion, with pretty() as the entry point that adds
 * the final newline. Objects put each key on its own line, an array goes on one line when none of
 * its elements is an object or array, and scalars are printed by dump(). The ordered JSON type
 * keeps keys in the order they were inserted, which the output follows.
 */
#pragma once
// Writes course JSON the way the hand-made files read best in a diff: one key a line, short lists of
// numbers on one line.
#include <string>

#include <nlohmann/json.hpp>

namespace coursegen {

using Json = nlohmann::ordered_json;

inline bool allScalars(const Json& j) {
    for (const Json& e : j)
        if (e.is_structured()) return false;
    return true;
}

inline void write(const Json& j, std::string& out, int indent) {
    const std::string pad(size_t(indent + 1), ' '), close(size_t(indent), ' ');
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            // Dumping the key as a JSON value adds its quotes and escapes.
            out += pad + Json(it.key()).dump() + ": ";
            write(it.value(), out, indent + 1);
        }
        out += "\n" + close + "}";
    } else if (j.is_array()) {
        if (j.empty() || allScalars(j)) {
            out += "[";
            for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
            out += "]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            if (i) out += ",\n";
            out += pad;
            write(j[i], out, indent + 1);
        }
        out += "\n" + close + "]";
    } else {
        out += j.dump();
    }
}

inline std::string pretty(const Json& j) {
    std::string out;
    write(j, out, 0);
    out += "\n";
    return out;
}

}  // namespace coursegen
