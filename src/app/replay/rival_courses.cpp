/*
 * Compares the course hash stored in each recorded rider's ghost file with the hash of the course
 * file as it is now. One lambda checks tournament rivals and the classic opponent alike, stopping
 * at the first thing wrong with a rider, so a rider adds at most one line per check. An empty
 * result means that nothing was found.
 */
#include "app/replay/rival_courses.h"

#include <fmt/format.h>

#include "game/content/data_file.h"
#include "game/race/ghost_manager.h"
#include "game/race/replay.h"

namespace rr::app {

std::vector<std::string> rivalCourseProblems(const std::filesystem::path& coursesDir, const game::CourseIndex& index) {
    std::vector<std::string> problems;
    const std::filesystem::path ghosts = game::ghostsBeside(coursesDir);
    auto check = [&](const game::GhostEntry& rider, const std::string& courseFile) {
        const std::filesystem::path file = ghosts / rider.ghost;
        std::string why;
        game::GhostPathError error;
        std::optional<uint64_t> recordedOn;
        // The size limit is 80 shifted left by 20 bits, 83,886,080 bytes or 80 MiB.
        auto text = game::readDataFile(file, &why, uintmax_t(80) << 20);
        if (!text) return problems.push_back(fmt::format("rider {}: {}: {}", rider.name, file.string(), why));
        if (!game::parseGhostPath(*text, file.string(), error, &recordedOn))
            return problems.push_back(fmt::format("rider {}: {}", rider.name, error.message()));
        const uint64_t now = game::fileContentHash(coursesDir / courseFile);
        // A ghost without a hash may still parse, so it gets its own message instead of being
        // compared.
        if (!recordedOn)
            problems.push_back(fmt::format("rider {} ({}) carries no course hash; record it again with "
                                           "scripts/record_replays.sh --riders",
                                           rider.name, file.string()));
        else if (*recordedOn != now)
            problems.push_back(fmt::format("rider {} ({}) was recorded on course {}, and {} is {} now; record it "
                                           "again with scripts/record_replays.sh --riders",
                                           rider.name, file.string(), game::hashText(*recordedOn), courseFile,
                                           game::hashText(now)));
    };
    for (const game::TournamentEntry& t : index.tournament)
        for (const game::GhostEntry& rider : t.rivals) check(rider, t.file);
    // Classic level 5 is index 4, so with fewer than five classic courses the opponent is skipped
    // without a line.
    if (index.opponent && index.classic.size() >= 5) check(*index.opponent, index.classic[4].file);
    return problems;
}

}  // namespace rr::app
