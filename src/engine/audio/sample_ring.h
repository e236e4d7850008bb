#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

namespace rr {

/// Single-producer, single-consumer ring of samples without locks: the game's main thread writes
/// the mix, the sound card's thread reads it.
class SampleRing {
public:
    explicit SampleRing(size_t capacity) : buf_(capacity + 1) {}

    size_t capacity() const { return buf_.size() - 1; }
    /// Samples waiting to be read (exact for the consumer, a lower bound for the producer's view of space).
    size_t size() const {
        size_t w = write_.load(std::memory_order_acquire), r = read_.load(std::memory_order_acquire);
        return w >= r ? w - r : w + buf_.size() - r;
    }
    size_t space() const { return capacity() - size(); }

    /// Producer: copies as much of `in` as fits; returns the count written.
    size_t write(std::span<const float> in) {
        size_t w = write_.load(std::memory_order_relaxed);
        size_t r = read_.load(std::memory_order_acquire);
        size_t free = (r + buf_.size() - w - 1) % buf_.size();
        size_t n = std::min(free, in.size());
        for (size_t i = 0; i < n; ++i) buf_[(w + i) % buf_.size()] = in[i];
        write_.store((w + n) % buf_.size(), std::memory_order_release);
        return n;
    }

    /// Consumer: fills `out` with what is there; returns the count read.
    size_t read(std::span<float> out) {
        size_t r = read_.load(std::memory_order_relaxed);
        size_t w = write_.load(std::memory_order_acquire);
        size_t avail = (w + buf_.size() - r) % buf_.size();
        size_t n = std::min(avail, out.size());
        for (size_t i = 0; i < n; ++i) out[i] = buf_[(r + i) % buf_.size()];
        read_.store((r + n) % buf_.size(), std::memory_order_release);
        return n;
    }

private:
    std::vector<float> buf_;
    std::atomic<size_t> write_{0};
    std::atomic<size_t> read_{0};
};

}  // namespace rr
