/*
 * Turns a recorded ride into bytes and back, and stores it on disk. Steps with the same controls
 * are packed into runs as they are appended, and ReplayCursor unpacks them one step at a time.
 * encodeReplay and decodeReplay must agree on the order and width of every field; the decoder
 * checks each count and range before it relies on it. A replay that decodes well may still belong
 * to another tuning, course or physics version, which replayMismatch tests separately.
 */
#include "game/race/replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include <fmt/format.h>

#include "game/content/data_file.h"

namespace rr::game {

namespace {

constexpr std::string_view kMagic = "RRREPLAY";
constexpr uint16_t kFormat = 1;
// Five controls use bits 0 to 4, and 1 + 2 + 4 + 8 + 16 = 31 is the largest byte they can make.
constexpr uint8_t kAllBits = 31;
// Beyond any course of the game; a count past these is a hostile file, not a long ride.
constexpr uint32_t kMaxCheckpoints = 1000;
// Both limits stay below 256 because encodeReplay writes the level and the bike as one byte each.
constexpr int kMaxLevel = 99, kMaxBike = 99;

// Collects the encoded bytes in order. take moves the buffer out, so it is the last call on a
// writer.
class Writer {
public:
    void bytes(std::string_view b) { out_ += b; }
    template <class T>
    void le(T v) {
        using U = std::make_unsigned_t<T>;
        U u = static_cast<U>(v);
        // Low byte first whatever the machine's own order: the 16-bit value 0x0102 is written as
        // 02 01.
        for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(char(uint8_t(u >> (8 * i))));
    }
    void f32(float v) { le(std::bit_cast<uint32_t>(v)); }
    // Seven bits a byte, low first: a run of a few hundred steps takes two bytes.
    void varint(uint32_t v) {
        // The top bit says that another byte follows. 300 becomes AC 02: its low seven bits are
        // 2C, marked with 80, and 300 >> 7 leaves 2.
        while (v >= 0x80) {
            out_.push_back(char(uint8_t(v | 0x80)));
            v >>= 7;
        }
        out_.push_back(char(uint8_t(v)));
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads the same encoding back with a bounds check on every access. It keeps a view of the input
// and references to the file name and the error, so all three must outlive it.
class Reader {
public:
    Reader(std::string_view in, const std::string& file, ReplayError& error) : in_(in), file_(file), error_(error) {}

    bool fail(std::string reason) { return failAt(pos_, std::move(reason)); }
    bool failAt(size_t at, std::string reason) {
        // The first failure is the one kept, since later ones may only follow from it.
        if (!failed_) error_ = {file_, at, std::move(reason)};
        failed_ = true;
        return false;
    }
    size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ == in_.size(); }

    bool bytes(size_t n, std::string_view& out) {
        // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a
        // large n.
        if (in_.size() - pos_ < n) return fail("the file ends early");
        out = in_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    template <class T>
    bool le(T& v) {
        std::string_view b;
        if (!bytes(sizeof(T), b)) return false;
        std::make_unsigned_t<T> u = 0;
        // Each byte goes through uint8_t because a plain char may be negative and would fill the
        // upper bits with ones.
        for (size_t i = 0; i < sizeof(T); ++i) u |= std::make_unsigned_t<T>(uint8_t(b[i])) << (8 * i);
        v = static_cast<T>(u);
        return true;
    }
    bool f32(float& v) {
        uint32_t u = 0;
        if (!le(u)) return false;
        v = std::bit_cast<float>(u);
        return true;
    }
    // Undoes Writer::varint, low seven bits first, in at most five bytes. A zero byte after the
    // first adds nothing to the value: 85 00 would mean 5 just as 05 does, so it is refused.
    bool varint(uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = 0;
            if (!le(b)) return false;
            // Four bytes have supplied 28 bits, so the fifth may add only four more and may not
            // announce a sixth.
            if (shift == 28 && b > 0x0f) return fail("a run length is over 32 bits");
            // One way of writing each length, so a replay's bytes are a function of the replay.
            if (shift > 0 && b == 0) return fail("a run length is not written in its shortest form");
            v |= uint32_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return fail("a run length is over 32 bits");
    }
    // A count of items of at least `itemBytes` each, which the rest of the file must be able to hold.
    bool count(uint32_t& n, size_t itemBytes, uint32_t max, std::string_view what) {
        const size_t at = pos_;
        if (!le(n)) return false;
        if (n > max) return failAt(at, fmt::format("{} {} is more than {}", n, what, max));
        // Checked before the caller reserves memory, so a short file cannot ask for a huge list.
        // The product is taken in size_t, since in 32 bits it could wrap.
        if (size_t(n) * itemBytes > in_.size() - pos_) return failAt(at, fmt::format("{} {} do not fit in the file", n, what));
        return true;
    }

private:
    std::string_view in_;
    const std::string& file_;
    ReplayError& error_;
    size_t pos_ = 0;
    bool failed_ = false;
};

bool inRange(Reader& in, size_t at, int v, int lo, int hi, std::string_view what) {
    if (v >= lo && v <= hi) return true;
    return in.failAt(at, fmt::format("{} {} is not {} to {}", what, v, lo, hi));
}

}  // namespace

const char* outcomeName(ReplayOutcome o) {
    switch (o) {
        case ReplayOutcome::Cleared: return "cleared";
        case ReplayOutcome::Failed: return "failed";
        case ReplayOutcome::Unfinished: break;
    }
    return "unfinished";
}

uint8_t controlBits(const ControlState& c) {
    // The bit order is part of the file format and has to match controlsOfBits. Throttle with a
    // forward lean is 1 + 8 = 9.
    return uint8_t(c.throttle | c.brake << 1 | c.leanBack << 2 | c.leanForward << 3 | c.jumpPressed << 4);
}

ControlState controlsOfBits(uint8_t b) {
    ControlState c;
    c.throttle = b & 1;
    c.brake = b & 2;
    c.leanBack = b & 4;
    c.leanForward = b & 8;
    c.jumpPressed = b & 16;
    return c;
}

uint32_t Replay::steps() const {
    uint32_t n = 0;
    for (const ReplayRun& r : runs) n += r.steps;
    return n;
}

// Lengthens the last run while the controls stay the same, and starts a new one when they change.
// Three steps of throttle and one of nothing give two runs, 3 steps of bits 1 and 1 step of bits
// 0. end.steps is not updated here, yet decodeReplay requires it to equal the sum of the runs.
void Replay::append(const ControlState& c) {
    const uint8_t bits = controlBits(c);
    if (!runs.empty() && runs.back().bits == bits) ++runs.back().steps;
    else runs.push_back({1, bits});
}

std::optional<ControlState> ReplayCursor::next() {
    // A loop rather than a single test, so that a run of no steps is passed over too. Once the
    // runs are used up, every further call returns nothing.
    while (run_ < replay_->runs.size() && within_ >= replay_->runs[run_].steps) {
        ++run_;
        within_ = 0;
    }
    if (run_ == replay_->runs.size()) return std::nullopt;
    ++within_;
    return controlsOfBits(replay_->runs[run_].bits);
}

std::string ReplayError::message() const { return fmt::format("{}: byte {}: {}", file, offset, reason); }

// The order of these writes is the file format. Each list is preceded by its count, and mode,
// level, bike and outcome shrink to one byte. A change here needs the same change in decodeReplay
// and a new kFormat.
std::string encodeReplay(const Replay& r) {
    Writer w;
    w.bytes(kMagic);
    w.le(kFormat);
    w.le(r.rideVersion);
    w.le(r.tuningHash);
    w.le(r.courseHash);
    w.le(r.seed);
    w.le(uint8_t(r.mode));
    w.le(uint8_t(r.level));
    w.le(uint8_t(r.bike));
    w.le(r.frameRate);
    w.le(r.recordedAt);
    w.le(uint8_t(r.end.outcome));
    w.f32(r.end.time);
    w.le(r.end.poseHash);
    w.le(r.end.steps);
    w.le(uint32_t(r.runs.size()));
    for (const ReplayRun& run : r.runs) {
        w.varint(run.steps);
        w.le(run.bits);
    }
    w.le(uint32_t(r.stateHashes.size()));
    for (uint64_t h : r.stateHashes) w.le(h);
    w.le(uint32_t(r.checkpointTimes.size()));
    for (float t : r.checkpointTimes) w.f32(t);
    return w.take();
}

// Returns a replay only when every byte has been accounted for; otherwise it returns nothing and
// error holds the offset and the reason.
std::optional<Replay> decodeReplay(std::string_view bytes, const std::string& file, ReplayError& error) {
    Reader in(bytes, file, error);
    Replay r;
    std::string_view magic;
    if (!in.bytes(kMagic.size(), magic)) return std::nullopt;
    if (magic != kMagic) {
        in.failAt(0, "not a replay file (it does not start with RRREPLAY)");
        return std::nullopt;
    }
    uint16_t format = 0;
    if (!in.le(format)) return std::nullopt;
    if (format != kFormat) {
        in.failAt(kMagic.size(), fmt::format("replay format {} is not this game's ({})", format, kFormat));
        return std::nullopt;
    }
    uint8_t mode = 0, level = 0, bike = 0, outcome = 0;
    // The version and the hashes are taken as they come; whether they suit this game is for
    // replayMismatch to say.
    if (!in.le(r.rideVersion) || !in.le(r.tuningHash) || !in.le(r.courseHash) || !in.le(r.seed))
        return std::nullopt;
    // The offset is noted before each field is read, so an error points at the field's first byte
    // and not past it.
    size_t at = in.pos();
    if (!in.le(mode) || !inRange(in, at, mode, 1, 4, "mode")) return std::nullopt;
    at = in.pos();
    if (!in.le(level) || !inRange(in, at, level, 1, kMaxLevel, "level")) return std::nullopt;
    at = in.pos();
    if (!in.le(bike) || !inRange(in, at, bike, 1, kMaxBike, "bike")) return std::nullopt;
    at = in.pos();
    if (!in.le(r.frameRate) || !inRange(in, at, r.frameRate, 1, 1000, "the frame rate")) return std::nullopt;
    if (!in.le(r.recordedAt)) return std::nullopt;
    at = in.pos();
    if (!in.le(outcome) || !inRange(in, at, outcome, 0, 2, "the outcome")) return std::nullopt;
    at = in.pos();
    if (!in.f32(r.end.time)) return std::nullopt;
    // Any four bytes make some float, including NaN and infinity, so the value is tested before
    // use.
    if (!std::isfinite(r.end.time) || r.end.time < 0) {
        in.failAt(at, fmt::format("the time {} is not a time", r.end.time));
        return std::nullopt;
    }
    if (!in.le(r.end.poseHash)) return std::nullopt;
    at = in.pos();
    if (!in.le(r.end.steps)) return std::nullopt;
    // This limit also bounds what follows, since the counts of runs and state hashes are checked
    // against end.steps.
    if (r.end.steps > kReplayMaxSteps) {
        in.failAt(at, fmt::format("{} steps are more than a replay holds ({})", r.end.steps, kReplayMaxSteps));
        return std::nullopt;
    }
    r.mode = mode;
    r.level = level;
    r.bike = bike;
    r.end.outcome = ReplayOutcome(outcome);

    uint32_t n = 0;
    // A run takes at least two bytes, one for its length and one for its controls, and covers at
    // least one step, so there cannot be more runs than steps.
    if (!in.count(n, 2, r.end.steps, "runs")) return std::nullopt;
    r.runs.reserve(n);
    uint32_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        ReplayRun run;
        at = in.pos();
        if (!in.varint(run.steps)) return std::nullopt;
        // total never exceeds end.steps, so the subtraction cannot wrap. In a ride of 100 steps
        // with 90 read, a run of 11 is refused because only 10 remain.
        if (run.steps == 0 || run.steps > r.end.steps - total) {
            in.failAt(at, fmt::format("run {} of {} steps does not fit the {} steps of the ride", i + 1, run.steps,
                                      r.end.steps));
            return std::nullopt;
        }
        at = in.pos();
        if (!in.le(run.bits)) return std::nullopt;
        if (run.bits > kAllBits) {
            in.failAt(at, fmt::format("run {} holds unknown controls ({})", i + 1, run.bits));
            return std::nullopt;
        }
        total += run.steps;
        r.runs.push_back(run);
    }
    // Too many steps were refused inside the loop, so this catches runs that fall short.
    if (total != r.end.steps) {
        in.fail(fmt::format("the runs hold {} steps, the ride {}", total, r.end.steps));
        return std::nullopt;
    }
    at = in.pos();
    const uint32_t hashes = stateHashCount(r.end.steps);
    if (!in.count(n, 8, hashes, "state hashes")) return std::nullopt;
    // count has already refused too many hashes; this refuses too few.
    if (n != hashes) {
        in.failAt(at, fmt::format("{} state hashes for {} steps, not {}", n, r.end.steps, hashes));
        return std::nullopt;
    }
    r.stateHashes.resize(n);
    for (uint64_t& h : r.stateHashes)
        if (!in.le(h)) return std::nullopt;
    if (!in.count(n, 4, kMaxCheckpoints, "checkpoint times")) return std::nullopt;
    r.checkpointTimes.resize(n);
    for (float& t : r.checkpointTimes) {
        at = in.pos();
        if (!in.f32(t)) return std::nullopt;
        if (!std::isfinite(t) || t < 0) {
            in.failAt(at, fmt::format("the checkpoint time {} is not a time", t));
            return std::nullopt;
        }
    }
    // Extra bytes are an error, so two different files cannot decode to the same replay by
    // differing in their tails.
    if (!in.atEnd()) {
        in.fail("bytes follow the end of the replay");
        return std::nullopt;
    }
    return r;
}

std::optional<Replay> readReplay(const std::filesystem::path& file, ReplayError& error) {
    std::string why;
    // A day of riding that changes its controls every step is about 13 MB.
    auto bytes = readDataFile(file, &why, uintmax_t(32) << 20);
    if (!bytes) {
        error = {file.string(), 0, why};
        return std::nullopt;
    }
    return decodeReplay(*bytes, file.string(), error);
}

bool writeReplayAtomically(const std::filesystem::path& file, const Replay& r, std::string& why) {
    return writeFileAtomically(file, encodeReplay(r), why);
}

// Writes to a temporary file in the same folder and then renames it over the target, so a reader
// finds either the old contents or the complete new ones. On failure the temporary file is
// removed, the target is left as it was and why says what went wrong.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The result is not checked here, because a missing folder makes the open below fail with its
    // own message.
    fs::create_directories(file.parent_path(), ec);
    // The process id keeps two running copies of the game from writing to the same temporary file.
    const fs::path tmp = file.string() + fmt::format(".tmp-{}", ::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = fmt::format("{}: cannot be written ({})", tmp.string(), std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the data or be interrupted by a signal, so the loop goes on
        // from what was accepted.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // The data must be on disk before the rename, or a power cut could leave the final name on an
    // incomplete file.
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (!ok) {
        why = fmt::format("{}: cannot be written ({})", tmp.string(), std::strerror(err));
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        why = fmt::format("{}: cannot be replaced ({})", file.string(), ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

uint64_t contentHash(std::string_view bytes) {
    // FNV-1a: stable across builds and machines, which std::hash is not.
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        // The cast keeps bytes above 127 from being sign-extended, which would make the hash
        // depend on whether char is signed.
        h ^= uint8_t(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// An unreadable file gives 0, while an empty one gives the starting value of the hash.
uint64_t fileContentHash(const std::filesystem::path& file) {
    auto bytes = readDataFile(file);
    return bytes ? contentHash(*bytes) : 0;
}

// Padded to 16 digits, so 255 reads 00000000000000ff.
std::string hashText(uint64_t h) { return fmt::format("{:016x}", h); }

namespace {
std::string dayOf(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // recordedAt comes from the file unchecked, and a value whose year does not fit makes gmtime_r
    // return null.
    if (!gmtime_r(&t, &tm)) return "an unknown day";
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}
}  // namespace

// Reports the first difference only, in the order physics version, tuning, course. Nothing
// returned means all three match and the replay can be ridden again here.
std::optional<std::string> replayMismatch(const Replay& r, uint64_t tuningHash, uint64_t courseHash) {
    const std::string recorded = dayOf(r.recordedAt);
    if (r.rideVersion != kRideVersion.number)
        return fmt::format("recorded on {} with riding physics version {}; this game rides version {} (since {})",
                           recorded, r.rideVersion, kRideVersion.number, kRideVersion.since);
    if (r.tuningHash != tuningHash)
        return fmt::format("recorded on {} with bike tuning {}; this game's tuning is {}", recorded,
                           hashText(r.tuningHash), hashText(tuningHash));
    if (r.courseHash != courseHash)
        return fmt::format("recorded on {} on course hash {}; this game's course is {}", recorded,
                           hashText(r.courseHash), hashText(courseHash));
    return std::nullopt;
}

std::filesystem::path bestReplayFile(const std::filesystem::path& dataDir, int mode, int level, int bike) {
    // The level is padded to two digits: mode 1, level 7, bike 3 gives
    // mode1_level07_bike3.rreplay. Each combination has one file.
    return dataDir / "replays" / fmt::format("mode{}_level{:02}_bike{}.rreplay", mode, level, bike);
}

std::filesystem::path bestGhostFile(const std::filesystem::path& bestReplay) {
    std::filesystem::path p = bestReplay;
    // Only the last extension is swapped, so the ghost sits beside its replay as
    // mode1_level07_bike3.ghost.json.
    return p.replace_extension(".ghost.json");
}

}  // namespace rr::game
