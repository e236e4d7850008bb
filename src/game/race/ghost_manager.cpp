/*
 * Records the bike's path, replays it on a ghost bike, and reads and writes such paths as JSON
 * files. Recording adds poses frame by frame, while playback runs as a routine that takes one pose
 * per physics step from the same list. A file is checked in full before its path is handed out, so
 * a caller gets either a complete list of poses or none, with the place and reason of the first
 * fault.
 */
#include "game/race/ghost_manager.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "game/content/data_file.h"

namespace rr::game {

RR_DESCRIBE(GhostManager, Component) {
    d.ref("Bike", &GhostManager::Bike)
        .ref("GhostBike", &GhostManager::GhostBike)
        .field("recording", &GhostManager::recording)
        .field("playing", &GhostManager::playing)
        .get("recordedGhostTransform", [](const GhostManager& g) { return int(g.recordedGhostTransform.size()); })
        .op("Play", &GhostManager::Play);
}

void GhostManager::update() {
    if (recording) record();
    if (playing) Play();
}

void GhostManager::record() {
    if (!Bike) return;
    GhostTransform now = GhostTransform::from(Bike->transform());
    const GhostTransform& last = lastRecordedTransform;
    const float moved = (now.position - last.position).sqrLength();
    const Quat& a = now.rotation;
    const Quat& b = last.rotation;
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A bike at rest adds no pose: it must move more than about 0.00001 units or turn more than
    // about 0.16 degrees. Pauses are therefore absent from the path.
    if (moved < 1e-10f && dot > 0.999999f) return;
    recordedGhostTransform.push_back(now);
    lastRecordedTransform = now;
}

void GhostManager::Play() {
    if (GhostBike) GhostBike->setActive(true);
    startRoutine(StartGhost());
    // Clearing the flag makes one request start one playback; otherwise update would start another
    // routine each frame.
    playing = false;
}

Routine GhostManager::StartGhost() {
    // The length is read each step: a path still being recorded plays as far as it has got.
    for (size_t i = 0; i < recordedGhostTransform.size(); ++i) {
        if (GhostBike) GhostBike->transform().setPositionAndRotation(recordedGhostTransform[i].position,
                                                                     recordedGhostTransform[i].rotation);
        // One pose is shown per physics step. After the last one the routine ends and the ghost
        // stays there, still active.
        co_await nextPhysicsStep();
    }
}

// ---- path files

std::string GhostPathError::message() const {
    if (place.empty()) return fmt::format("{}: {}", file, reason);
    // A place starting with a slash is a path inside the document, such as "/poses/3"; any other
    // is a position in the text and joins the file name directly.
    if (place.front() == '/') return fmt::format("{}: {}: {}", file, place, reason);
    return fmt::format("{}:{}: {}", file, place, reason);
}

std::filesystem::path ghostDataDir() { return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "ghosts"; }

std::filesystem::path ghostsBeside(const std::filesystem::path& coursesDir) {
    // A trailing separator leaves an empty last name, whose parent is the folder itself.
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(coursesDir, ec);
    dir = (ec ? coursesDir : dir).lexically_normal();
    if (!dir.has_filename()) dir = dir.parent_path();
    // Both "/data/courses" and "/data/courses/" give "/data/ghosts".
    return dir.parent_path() / "ghosts";
}

namespace {

// Courses stay within ten kilometres of their start; a pose beyond is a broken file and must never
// reach a float conversion.
constexpr double kMaxCoordinate = 10000;
// A ride of over two hours at 60 frames a second; a longer list is a broken or hostile file.
constexpr size_t kMaxPoses = 500000;
// Room for that many poses written out as the recorder writes them (under 70 characters a pose).
constexpr uintmax_t kMaxPathFileBytes = uintmax_t(80) << 20;
// Recorded rotations are unit quaternions written with float precision.
constexpr double kUnitTolerance = 1e-3;

}  // namespace

std::optional<std::vector<GhostTransform>> parseGhostPath(std::string_view text, const std::string& file,
                                                          GhostPathError& error, std::optional<uint64_t>* course) {
    using nlohmann::json;
    auto fail = [&](std::string place, std::string reason) {
        error = {file, std::move(place), std::move(reason)};
        return std::nullopt;
    };
    // The document keeps no more poses than a path may have: a list of millions is counted as it is
    // read, never built.
    size_t poseCount = 0;
    bool inPoses = false;
    auto keep = [&](int depth, json::parse_event_t event, json& parsed) {
        // Depth 1 holds the keys of the outer object, so this tells whether the elements that
        // follow at depth 2 are poses or belong to another key.
        if (depth == 1 && event == json::parse_event_t::key) inPoses = parsed == "poses";
        const bool element = event == json::parse_event_t::value || event == json::parse_event_t::array_start ||
                             event == json::parse_event_t::object_start;
        // Each pose counts once, when it begins; its seven numbers lie deeper. Pose 500001 and
        // later ones are dropped but still counted.
        return !(depth == 2 && inPoses && element) || ++poseCount <= kMaxPoses;
    };
    JsonSyntaxError syntax;
    std::optional<json> doc = parseJsonText(text, syntax, keep);
    if (!doc) return fail(syntax.where, "not valid JSON (" + syntax.what + ")");
    const json& j = *doc;
    if (!j.is_object()) return fail("/", "expected an object with \"format\" and \"poses\"");
    for (auto& [key, v] : j.items())
        if (key != "format" && key != "poses" && key != "course") return fail("/" + key, "not a key of a ghost path");
    if (!j.contains("format")) return fail("/format", "missing");
    if (!j.contains("poses")) return fail("/poses", "missing");
    // Read as a double, so 1 and 1.0 both pass.
    if (!j["format"].is_number() || j["format"].get<double>() != 1)
        return fail("/format", "this game reads format 1, not " + briefJson(j["format"]));
    std::optional<uint64_t> recordedOn;
    if (j.contains("course")) {
        const json& c = j["course"];
        uint64_t h = 0;
        const std::string* hex = c.get_ptr<const std::string*>();
        // from_chars has to consume all 16 characters. It would also take capital digits, so those
        // are ruled out separately, leaving the one lower-case spelling that ghostPathText writes.
        const bool isHash = hex && hex->size() == 16 &&
                            std::from_chars(hex->data(), hex->data() + 16, h, 16).ptr == hex->data() + 16 &&
                            hex->find_first_of("ABCDEF+-") == std::string::npos;
        if (!isHash) return fail("/course", "expected the course's hash, 16 hexadecimal digits, not " + briefJson(c));
        recordedOn = h;
    }
    const json& poses = j["poses"];
    if (!poses.is_array()) return fail("/poses", "expected a list of poses, not " + briefJson(poses));
    // The count is tested, not the list's size, which never passes the limit because the surplus
    // was dropped while reading.
    if (poseCount > kMaxPoses) return fail("/poses", fmt::format("more than {} poses", kMaxPoses));

    std::vector<GhostTransform> out;
    out.reserve(poses.size());
    for (size_t i = 0; i < poses.size(); ++i) {
        const json& p = poses[i];
        const std::string at = "/poses/" + std::to_string(i);
        if (!p.is_array() || p.size() != 7) return fail(at, "expected [px, py, pz, qx, qy, qz, qw], not " + briefJson(p));
        double v[7];
        for (size_t k = 0; k < 7; ++k) {
            const std::string vat = at + "/" + std::to_string(k);
            if (!p[k].is_number()) return fail(vat, "expected a number, not " + briefJson(p[k]));
            v[k] = p[k].get<double>();
            // The first three numbers are the position, the other four the rotation, whose parts
            // cannot exceed 1 in a unit quaternion.
            const double limit = k < 3 ? kMaxCoordinate : 1;
            if (!std::isfinite(v[k]) || v[k] < -limit || v[k] > limit)
                return fail(vat, fmt::format("{} is out of range ({} to {})", p[k].dump(), -limit, limit));
        }
        const double len = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6]);
        // A length of 0.9995 passes and is divided out below, while 1.002 is refused. An all-zero
        // rotation fails here too, so the division never meets a zero length.
        if (std::abs(len - 1) > kUnitTolerance)
            return fail(at, fmt::format("the rotation is not a unit quaternion (length {:.4f})", len));
        out.push_back({Vec3{float(v[0]), float(v[1]), float(v[2])},
                       Quat{float(v[3] / len), float(v[4] / len), float(v[5] / len), float(v[6] / len)}});
    }
    // The hash is handed over only once every pose has passed; a null pointer means the caller
    // does not want it. A file without "course" gives an empty value, not a fault.
    if (course) *course = recordedOn;
    return out;
}

std::optional<std::vector<GhostTransform>> loadGhostPath(Runtime& rt, const std::filesystem::path& file,
                                                         std::string_view rider) {
    GhostPathError err;
    std::optional<std::vector<GhostTransform>> path;
    std::string why;
    // The size limit stops an oversized file before it is parsed; its reason then becomes the
    // error, without a place.
    if (auto text = readDataFile(file, &why, kMaxPathFileBytes))
        path = parseGhostPath(*text, file.string(), err);
    else
        err = {file.string(), "", why};
    // A failure costs only this rider: it is logged and an empty result returned.
    if (!path) rt.log().error(fmt::format("{}; {} stays out of the race", err.message(), rider));
    return path;
}

std::string ghostPathText(const std::vector<GhostTransform>& poses, std::optional<uint64_t> course) {
    // Writes the format parseGhostPath reads. The hash is padded to the 16 digits required there,
    // so 255 becomes "00000000000000ff".
    std::string s = "{\"format\": 1, ";
    if (course) s += fmt::format("\"course\": \"{:016x}\", ", *course);
    s += "\"poses\": [";
    for (size_t i = 0; i < poses.size(); ++i) {
        const GhostTransform& g = poses[i];
        // The comma goes before each pose but the first, so the list has no trailing comma, and no
        // poses give "[]". Plain {} prints the shortest digits that read back as the same float.
        s += fmt::format("{}\n[{}, {}, {}, {}, {}, {}, {}]", i ? "," : "", g.position.x, g.position.y, g.position.z,
                         g.rotation.x, g.rotation.y, g.rotation.z, g.rotation.w);
    }
    s += "]}\n";
    return s;
}

}  // namespace rr::game
