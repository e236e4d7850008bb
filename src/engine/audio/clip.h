#pragma once
#include <memory>
#include <string>
#include <vector>

namespace rr {

/// Mono PCM audio in floats (-1..1). Clips are immutable once made, so sources share them.
struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;
    int sampleRate = kSampleRate;
    std::vector<float> samples;

    double length() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
    size_t frames() const { return samples.size(); }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace rr
