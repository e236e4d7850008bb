#pragma once
// A mutator for fuzz targets that read JSON. Byte-level mutations of a JSON file almost always break
// its syntax, which stops a reader at the parser. Half of the mutations therefore edit the parsed
// document instead: a value swapped for an edge value or another kind, a key added or dropped, a
// piece copied elsewhere, so that most inputs reach the range checks, the field kinds and the
// references behind the parser.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace rr::fuzz {

using nlohmann::json;

// The edges of the readers' ranges and of the conversions behind them.
const double kNumbers[] = {0, -0.0, 1, -1, 0.5, 0.001, 0.0009, 16, 17, 31, 32, 3600, 3600.5, -3600.5,
                           10000, 10000.001, -10000.001, 100000, 100001, 1e6, 1e6 + 1, -1e6 - 1,
                           2147483647, 2147483648.0, -2147483649.0, 4294967296.0, 1e19, 3.4e38, 3.5e38,
                           1e300, -1e300, 1e-300, 5e-324};
// Integers a double does not hold exactly: the edges of 64-bit arithmetic on what a reader took in.
const json kIntegers[] = {json(INT64_MIN), json(INT64_MIN + 1), json(INT64_MAX), json(uint64_t(INT64_MAX) + 1),
                          json(UINT64_MAX)};

struct JsonMutator {
    std::mt19937 rng;
    std::vector<std::string> words;

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

    const std::string& word() { return words[pick(words.size())]; }

    json value() {
        switch (pick(8)) {
            case 0: return kNumbers[pick(std::size(kNumbers))];
            case 1: return pick(2) ? json(int64_t(rng()) - int64_t(rng())) : kIntegers[pick(std::size(kIntegers))];
            case 2: return word();
            case 3: return pick(2) == 0;
            case 4: return nullptr;
            case 5: return json::array({kNumbers[pick(std::size(kNumbers))], 0, 0});
            case 6: return json::array();
            default: return json::object();
        }
    }

    void mutate(json& doc) {
        // Every node, found without recursion so a deep document costs no stack.
        std::vector<json*> nodes{&doc};
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i]->is_structured())
                for (json& child : *nodes[i]) nodes.push_back(&child);
        json& at = *nodes[pick(nodes.size())];
        switch (pick(6)) {
            case 0:  // a value swapped
                at = value();
                break;
            case 1:  // a key added, or an element appended
                if (at.is_object()) at[word()] = value();
                else if (at.is_array()) at.push_back(json(*nodes[pick(nodes.size())]));
                else at = value();
                break;
            case 2:  // a key or an element dropped
                if (at.is_object() && !at.empty()) at.erase(std::next(at.begin(), long(pick(at.size()))));
                else if (at.is_array() && !at.empty()) at.erase(at.begin() + long(pick(at.size())));
                else at = word();
                break;
            case 3:  // a part of the document copied over another: pieces, components, names
                at = json(*nodes[pick(nodes.size())]);
                break;
            case 4:  // a number nudged
                if (at.is_number()) at = at.get<double>() * (pick(2) ? -1 : 1) + double(pick(3)) - 1;
                else at = kNumbers[pick(std::size(kNumbers))];
                break;
            default:  // a string renamed
                at = word();
                break;
        }
    }
};

/// One mutation of the JSON document in `data`, as libFuzzer's custom mutator: `words` are names the
/// document may not hold yet (its own keys and strings are added).
inline size_t mutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned int seed,
                         std::vector<std::string> words) {
    JsonMutator m{std::mt19937(seed), std::move(words)};
    if (m.pick(2) == 0) return LLVMFuzzerMutate(data, size, maxSize);
    // A document nested deeper than this is left to the byte mutations: writing it out again recurses.
    bool deep = false;
    auto shallow = [&deep](int depth, json::parse_event_t, json&) { return !(deep = deep || depth > 64); };
    json doc = json::parse(data, data + size, shallow, false);
    if (deep || doc.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<const json*> nodes{&doc};
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->is_string()) m.words.push_back(nodes[i]->get<std::string>());
        if (nodes[i]->is_object())
            for (auto it = nodes[i]->begin(); it != nodes[i]->end(); ++it) m.words.push_back(it.key());
        if (nodes[i]->is_structured())
            for (const json& child : *nodes[i]) nodes.push_back(&child);
    }
    if (m.words.empty()) m.words.push_back("");
    for (size_t n = 1 + m.pick(3); n > 0; --n) m.mutate(doc);
    std::string text;
    try {
        text = doc.dump();
    } catch (const json::exception&) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

}  // namespace rr::fuzz
