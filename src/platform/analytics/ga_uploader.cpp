/*
 * Stores analytics events as JSON rows in SQLite and has one worker thread post them oldest first,
 * deleting rows once the server has accepted or refused them. The add calls validate, fill in the
 * shared fields, insert a row and wake the worker, which needs an answer to its init request
 * before the first batch goes. Callers and worker share the database and session state under one
 * mutex, which is let go during transfers. Two marks in the meta table, in_flight and resent,
 * carry the fate of an interrupted batch into the next run and limit how often its rows are
 * repeated.
 */
#include "platform/analytics/ga_uploader.h"

#include <sqlite3.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include <fmt/format.h>

#include "platform/analytics/ga_wire.h"
#include "platform/http/http_client.h"

namespace rr::platform {

namespace {

constexpr auto kLongestRetryDelay = std::chrono::minutes(5);

/// "linux 6.1.0" from the kernel's release ("6.1.0-18-amd64"): the form GameAnalytics accepts.
std::string osVersion() {
    utsname u{};
    std::string release = ::uname(&u) == 0 ? u.release : "0";
    std::string v;
    int dots = 0;
    for (char c : release) {
        if (std::isdigit(static_cast<unsigned char>(c))) v += c;
        else if (c == '.' && dots < 2 && !v.empty() && v.back() != '.') {
            v += c;
            ++dots;
        } else break;
    }
    while (!v.empty() && v.back() == '.') v.pop_back();
    return "linux " + (v.empty() ? std::string("0") : v);
}

}  // namespace

int64_t GameAnalyticsUploader::systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A queue that cannot be opened leaves db_ null: add then drops events, pending reports 0 and the
// worker just waits for the stop. No lock is taken here because the worker, the only other thread,
// starts last.
GameAnalyticsUploader::GameAnalyticsUploader(std::filesystem::path dir, GameAnalyticsSettings settings,
                                             ErrorSink errors, Clock clock)
    : settings_(std::move(settings)),
      errors_(std::move(errors)),
      clock_(std::move(clock)),
      dbPath_(dir / kQueueFile),
      osVersion_(osVersion()) {
    std::error_code ec;
    // The error code is not looked at: a directory that could not be made shows up as a failure to
    // open the queue.
    std::filesystem::create_directories(dir, ec);
    if (sqlite3_open_v2(dbPath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        fault(fmt::format("analytics: cannot open the event queue {}: {}", dbPath_.string(),
                          db_ ? sqlite3_errmsg(db_) : "out of memory"));
        // SQLite usually hands out a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(db_);
        db_ = nullptr;
    } else {
        sqlite3_busy_timeout(db_, 2000);
        // Each added event is committed before the call returns: a killed process loses none.
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode NORMAL does not sync at each commit, so a power cut may lose the latest
        // events, though a killed process does not.
        exec("PRAGMA synchronous=NORMAL");
        // AUTOINCREMENT keeps an id from being used again after its row is deleted. The stored
        // in_flight and resent marks are plain ids and rely on that.
        exec("CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, device_ts INTEGER NOT NULL,"
             " event TEXT NOT NULL)");

        exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        userId_ = meta("user_id", "");
        if (userId_.empty()) {
            userId_ = randomUuid();
            setMeta("user_id", userId_);
        }
        // Must run before the worker starts, as the first batch overwrites the in_flight mark that
        // the last run left.
        settleBatchInFlight();
    }
    worker_ = std::thread([this] { run(); });
}

GameAnalyticsUploader::~GameAnalyticsUploader() {
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lk(m_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The database may be closed only after the join, since the worker uses it to its end. Events
    // still queued stay in the file for the next run.
    worker_.join();
    sqlite3_close(db_);
}

void GameAnalyticsUploader::exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        fault(fmt::format("analytics: the event queue {}: {}", dbPath_.string(), msg ? msg : "error"));
        sqlite3_free(msg);
    }
}

std::string GameAnalyticsUploader::meta(const char* key, const std::string& def) {
    sqlite3_stmt* st = nullptr;
    std::string v = def;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        // The text belongs to the statement and is gone after finalize, so it is copied into v
        // first.
        if (sqlite3_step(st) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    return v;
}

void GameAnalyticsUploader::setMeta(const char* key, const std::string& value) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

// Compares with the last message only, so two faults that take turns are both reported each time.
// Once the worker runs, callers hold m_, and the sink is called under it: a sink that calls back
// into a method taking m_ would deadlock.
void GameAnalyticsUploader::fault(std::string message) {
    // A fault that repeats on every retry is reported once.
    if (message == lastFault_) return;
    lastFault_ = message;
    if (errors_) errors_(std::move(message));
}

void GameAnalyticsUploader::initialize() {
    std::lock_guard lk(m_);
    // A second call changes nothing, and neither does a call after an early event has already
    // opened the session.
    if (db_ && sessionId_.empty()) startSession();
}

void GameAnalyticsUploader::startSession() {
    // The count lives in the meta table and goes on across restarts: no stored value gives session
    // 1, a stored "7" gives 8.
    sessionNum_ = std::stoi(meta("session_num", "0")) + 1;
    setMeta("session_num", std::to_string(sessionNum_));
    // The id must be set before add is called, because add starts a session whenever the id is
    // empty and the two would call each other without end.
    sessionId_ = randomUuid();
    // The service counts a session from its "user" event.
    add(baseFields("user"));
}

// The event_uuid is made here and stored with the row, so an event that is sent again carries the
// same one. The session fields may still be empty at this point; add fills them in.
nlohmann::json GameAnalyticsUploader::baseFields(std::string_view category) {
    return {{"v", 2},
            {"event_uuid", randomUuid()},
            {"user_id", userId_},
            {"session_id", sessionId_},
            {"session_num", sessionNum_},
            {"platform", "linux"},
            {"os_version", osVersion_},
            {"sdk_version", "rest api v2"},
            {"device", "desktop"},
            {"manufacturer", "unknown"},
            {"build", settings_.build},
            {"category", std::string(category)}};
}

void GameAnalyticsUploader::addProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2) {
    // The check reads only the arguments and needs no lock, while fault does. An empty part2 means
    // there is none; an empty part1 is refused.
    if (!validProgressionPart(part1) || (!part2.empty() && !validProgressionPart(part2))) {
        std::lock_guard lk(m_);
        fault(fmt::format("analytics: progression event \"{}\" refused: a part must be 1 to 64 letters, digits, "
                          "spaces or -_.()!?",
                          progressionEventId(status, part1, part2)));
        return;
    }
    std::lock_guard lk(m_);
    nlohmann::json e = baseFields("progression");
    e["event_id"] = progressionEventId(status, part1, part2);
    add(std::move(e));
}

void GameAnalyticsUploader::addDesignEvent(std::string_view eventId) {
    std::lock_guard lk(m_);
    if (!validDesignEventId(eventId)) {
        fault(fmt::format("analytics: design event \"{}\" refused: 1 to 5 parts of letters, digits, spaces or "
                          "-_.()!?, 64 characters at most",
                          eventId));
        return;
    }
    nlohmann::json e = baseFields("design");
    e["event_id"] = std::string(eventId);
    add(std::move(e));
}

void GameAnalyticsUploader::add(nlohmann::json event) {
    if (!db_) return;
    if (sessionId_.empty()) {
        // An event before the session started opens it, so that every event has one.
        startSession();
        // The event was built before the session existed, so its empty id and old number are
        // replaced. The "user" event is already in the queue and gets the lower row id, so it goes
        // out first.
        event["session_id"] = sessionId_;
        event["session_num"] = sessionNum_;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "INSERT INTO events(device_ts, event) VALUES(?, ?)", -1, &st, nullptr);
    const std::string text = event.dump();
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, clock_());
        // SQLITE_STATIC makes no copy: text has to outlive the statement, which is finalized
        // below.
        sqlite3_bind_text(st, 2, text.c_str(), -1, SQLITE_STATIC);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fault(fmt::format("analytics: an event could not be queued: {}", sqlite3_errmsg(db_)));
    wake_.notify_all();
}

// Rows are deleted only after the server's answer, so a batch on its way still counts as pending.
size_t GameAnalyticsUploader::pending() {
    std::lock_guard lk(m_);
    if (!db_) return 0;
    sqlite3_stmt* st = nullptr;
    size_t n = 0;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM events", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = size_t(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return n;
}

bool GameAnalyticsUploader::disabled() {
    std::lock_guard lk(m_);
    return disabled_;
}

bool GameAnalyticsUploader::waitUntilSent(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The queue is looked at before the limit, so a limit of zero still gives true for an
        // empty queue. Both calls take m_, so the caller must not hold it.
        if (pending() == 0) return true;
        if (disabled() || std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Must be called without m_, which is not recursive: a failure locks it here, and the onSent
// callback of sendBatch locks it too. stopping_ is atomic so that giveUp can end a transfer
// without the lock.
HttpAnswer GameAnalyticsUploader::post(const std::string& path, const std::string& json, std::function<void()> onSent) {
    HttpRequest request{.url = settings_.baseUrl + path,
                        .connectTimeout = settings_.timeout,
                        .timeout = settings_.timeout,
                        .giveUp = [this] { return stopping_.load(); },
                        .onSent = std::move(onSent)};
    request.postBody = gzipBytes(json);
    // The signature covers the compressed bytes, so the body has to be final before this line.
    request.headers = {"Content-Type: application/json", "Content-Encoding: gzip",
                       "Authorization: " + hmacSha256Base64(settings_.secretKey, *request.postBody)};
    HttpAnswer answer = sendHttpRequest(request);
    if (!answer.ok() && !stopping_) {
        std::lock_guard lk(m_);
        // The URL's path holds the game key: only the base address goes into the message, and the
        // kind of failure, which repeats word for word while the service stays away.
        fault(fmt::format("analytics: GameAnalytics at {} did not answer ({}); the events wait in the queue",
                          settings_.baseUrl, answer.errorKind));
    }
    return answer;
}

// True means the worker need not wait before its next step: either batches may go or disabled_ is
// set. False asks for a retry after the delay. Called without the lock, because post may take it.
bool GameAnalyticsUploader::sendInit() {
    nlohmann::json body = {{"platform", "linux"}, {"os_version", osVersion_}, {"sdk_version", "rest api v2"}};
    HttpAnswer a = post(fmt::format("/v2/{}/init", settings_.gameKey), body.dump());
    std::lock_guard lk(m_);
    if (a.status >= 200 && a.status < 300) {
        const auto init = readInitAnswer(a.body, clock_());
        if (!init) {
            fault("analytics: GameAnalytics' init answer is not a JSON object; it is asked again later");
            return false;
        }
        serverOffset_ = init->serverOffset;
        if (!init->enabled) {
            disabled_ = true;
            fault("analytics: GameAnalytics has switched event collection off; nothing more is sent in this run");
        }
        initAnswered_ = true;
        return true;
    }
    if (a.status >= 400 && a.status < 500) {
        // initAnswered_ stays false here, but the worker tests disabled_ first and so does not ask
        // again. Events are still queued and remain for a later run.
        disabled_ = true;
        fault(fmt::format("analytics: GameAnalytics refused the init request (HTTP {}); check the game key and "
                          "secret key settings. Nothing is sent in this run",
                          a.status));
        return true;
    }
    if (a.status) fault(fmt::format("analytics: GameAnalytics answered the init request with HTTP {}", a.status));
    return false;
}

// Events added while a batch was under way have higher ids than lastId and are kept.
void GameAnalyticsUploader::dropUpTo(int64_t lastId) {
    sqlite3_stmt* del = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM events WHERE id <= ?", -1, &del, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(del, 1, lastId);
        sqlite3_step(del);
    }
    sqlite3_finalize(del);
}

void GameAnalyticsUploader::settleBatchInFlight() {
    // A run that ended once its batch was going out, before the answer, cannot know whether the server
    // had it: the batch goes once more. Rows that went out in two such runs have gone twice and go no
    // more.
    const int64_t inFlight = std::atoll(meta("in_flight", "0").c_str());
    if (inFlight <= 0) return;
    const int64_t resent = std::atoll(meta("resent", "0").c_str());
    // Say a run died with in_flight 40: the next start sets resent to 40 and the rows go again. If
    // that run dies with in_flight 55, rows up to min(40, 55) = 40 are dropped, while 41 to 55
    // have gone once and get their second try.
    if (resent > 0) dropUpTo(std::min(resent, inFlight));
    setMeta("resent", std::to_string(inFlight));
    setMeta("in_flight", "0");
}

// Enters and leaves with lk held. The rows are copied into the JSON array first, so nothing from
// SQLite is in use while the lock is open.
bool GameAnalyticsUploader::sendBatch(std::unique_lock<std::mutex>& lk) {
    sqlite3_stmt* st = nullptr;
    nlohmann::json batch = nlohmann::json::array();
    int64_t lastId = 0;
    if (sqlite3_prepare_v2(db_, "SELECT id, device_ts, event FROM events ORDER BY id LIMIT ?", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int64(st, 1, int64_t(kMaxBatch));
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Taken before the row is checked, so that a damaged row at the end of the batch is
            // covered by the delete too.
            lastId = sqlite3_column_int64(st, 0);
            auto e = nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), nullptr, false);
            if (!e.is_object()) continue;  // a damaged row goes with the batch's delete
            // The offset is added at sending time because an event may be queued before the init
            // answer brings it. With an offset of 60, an event stored at 1000 goes out as 1060.
            e["client_ts"] = sqlite3_column_int64(st, 1) + serverOffset_;
            batch.push_back(std::move(e));
        }
    }
    sqlite3_finalize(st);
    const std::string path = fmt::format("/v2/{}/events", settings_.gameKey);
    lk.unlock();
    // Only a batch handed whole to the connection may have reached the server: a run killed before
    // that sends it again as if for the first time.
    HttpAnswer a = post(path, batch.dump(), [this, lastId] {
        std::lock_guard sent(m_);
        setMeta("in_flight", std::to_string(lastId));
    });
    lk.lock();
    // The rows go before the mark does: a run killed between the two leaves a mark of rows already gone.
    const bool ok = a.status >= 200 && a.status < 300, refused = a.status >= 400 && a.status < 500;
    // A refused batch counts as taken: left in place, its rows would be the oldest again and hold
    // up those behind them. Other statuses, such as 503, keep the rows for a retry.
    const bool taken = ok || refused;
    if (taken) dropUpTo(lastId);
    setMeta("in_flight", "0");
    // After a success the same fault is news again and will be reported if it returns.
    if (ok) lastFault_.clear();
    if (refused)
        fault(fmt::format("analytics: GameAnalytics refused {} events (HTTP {}): {}; they are dropped", batch.size(),
                          a.status, a.body.substr(0, 200)));
    return taken;
}

// Holds the lock throughout except while waiting and during requests, so the queue test and the
// wait that follows it cannot miss an added event.
void GameAnalyticsUploader::run() {
    std::unique_lock lk(m_);
    auto delay = settings_.retryDelay;
    auto waitAfterFailure = [&] {
        wake_.wait_for(lk, delay, [&] { return stopping_.load(); });
        // With the default of 5 s the waits run 5, 10, 20, 40, 80, 160 and then 300 s, as 320 is
        // cut to five minutes. Only a batch that was taken sets the delay back.
        delay = std::min<std::chrono::milliseconds>(delay * 2, kLongestRetryDelay);
    };
    auto queued = [&] {
        sqlite3_stmt* st = nullptr;
        bool any = sqlite3_prepare_v2(db_, "SELECT 1 FROM events LIMIT 1", -1, &st, nullptr) == SQLITE_OK &&
                   sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return any;
    };
    while (!stopping_) {
        if (!db_ || disabled_) {
            // Only the destructor's flag ends this wait; the wake-ups from add fall through the
            // condition.
            wake_.wait(lk, [&] { return stopping_.load(); });
            break;
        }
        if (!queued()) {
            wake_.wait(lk, [&] { return stopping_.load() || queued(); });
            continue;
        }
        if (!initAnswered_) {
            lk.unlock();
            bool answered = sendInit();
            lk.lock();
            if (!answered) waitAfterFailure();
            continue;
        }
        // Events gather for a while before they go: few requests, and a killed game rarely dies with a
        // batch on its way (which it would send again at the next start).
        wake_.wait_for(lk, settings_.sendInterval, [&] { return stopping_.load(); });
        if (stopping_) break;
        if (sendBatch(lk)) delay = settings_.retryDelay;
        else waitAfterFailure();
    }
}

}  // namespace rr::platform
