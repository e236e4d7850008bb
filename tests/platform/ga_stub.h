#pragma once
// A loopback stand-in for GameAnalytics' REST API: answers init and events as the service does, checks
// each request's signature, and can be told to answer nothing, refuse with 400 or switch collection off.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/analytics/ga_wire.h"

namespace rr::test {

class GameAnalyticsStub {
public:
    enum class Mode { Accept, Silent, Reject, Disabled };

    GameAnalyticsStub(std::string gameKey, std::string secret, int64_t serverTs = 0)
        : secret_(std::move(secret)), serverTs_(serverTs) {
        server_.Post("/v2/" + gameKey + "/init", [this](const httplib::Request& req, httplib::Response& res) {
            if (!answer(req, res)) return;
            ++inits;
            nlohmann::json a = {{"enabled", mode != Mode::Disabled}, {"server_ts", serverTs_}, {"flags", {}}};
            res.set_content(a.dump(), "application/json");
        });
        server_.Post("/v2/" + gameKey + "/events", [this](const httplib::Request& req, httplib::Response& res) {
            if (!answer(req, res)) return;
            auto batch = nlohmann::json::parse(req.body, nullptr, false);
            std::lock_guard lk(m_);
            batchSizes.push_back(batch.is_array() ? batch.size() : 0);
            if (mode == Mode::Reject) {
                res.status = 400;
                res.set_content(R"([{"errors":[{"error_type":"not_in_range"}]}])", "application/json");
                return;
            }
            for (auto& e : batch) events.push_back(e);
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~GameAnalyticsStub() {
        server_.stop();
        thread_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    /// How many times each event id arrived (a session's start has none).
    std::map<std::string, int> idCounts() {
        std::lock_guard lk(m_);
        std::map<std::string, int> n;
        for (auto& e : events)
            if (e.contains("event_id")) ++n[e["event_id"].get<std::string>()];
        return n;
    }
    std::vector<nlohmann::json> received() {
        std::lock_guard lk(m_);
        return events;
    }
    std::vector<size_t> batches() {
        std::lock_guard lk(m_);
        return batchSizes;
    }

    std::atomic<Mode> mode = Mode::Accept;
    std::atomic<int> inits = 0, badSignatures = 0, notGzipped = 0;

private:
    /// False when the request gets no answer or a refusal for its form.
    bool answer(const httplib::Request& req, httplib::Response& res) {
        if (mode == Mode::Silent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.status = 503;  // too late: the client has given up on it by now
            return false;
        }
        if (req.get_header_value("Content-Encoding") != "gzip") ++notGzipped;
        // The server has already inflated the body; zlib deflates the same bytes to the same member.
        if (req.get_header_value("Authorization") != platform::hmacSha256Base64(secret_, platform::gzipBytes(req.body))) {
            ++badSignatures;
            res.status = 401;
            return false;
        }
        return true;
    }

    std::string secret_;
    int64_t serverTs_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::vector<nlohmann::json> events;
    std::vector<size_t> batchSizes;
};

}  // namespace rr::test
