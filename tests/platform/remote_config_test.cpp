#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/remote/desktop_remote_config.h"
#include "platform/remote/simulated_remote_config.h"
#include "scratch_dir.h"

namespace rr::platform {
namespace {

using Values = std::map<std::string, std::string>;

TEST(RemoteConfigDocument, ReadsTheFetchAnswerShapes) {
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        std::optional<Values> values;
    };
    const Case cases[] = {
        {"update", R"({"entries": {"adDelay": "5", "interNetwork": "2"}, "state": "UPDATE"})", true,
         Values{{"adDelay", "5"}, {"interNetwork", "2"}}},
        {"no state with entries", R"({"entries": {"autoad": "0"}})", true, Values{{"autoad", "0"}}},
        {"non-text values keep their spelling", R"({"entries": {"autoad": 60, "x": true}})", true,
         Values{{"autoad", "60"}, {"x", "true"}}},
        {"no change keeps what was fetched", R"({"state": "NO_CHANGE"})", true, std::nullopt},
        {"empty config", R"({"state": "EMPTY_CONFIG"})", true, Values{}},
        {"no template", R"({"state": "NO_TEMPLATE"})", true, Values{}},
        {"not json", "adDelay=5", false, std::nullopt},
        {"not an object", "[1, 2]", false, std::nullopt},
        {"entries not an object", R"({"entries": ["a"], "state": "UPDATE"})", false, std::nullopt},
        {"unknown state", R"({"entries": {}, "state": "MAYBE"})", false, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        FetchResult r = DesktopRemoteConfig::parseDocument(c.text, error);
        EXPECT_EQ(r.status == LastFetchStatus::Success, c.ok) << c.name;
        EXPECT_EQ(r.values, c.values) << c.name;
        EXPECT_EQ(error.empty(), c.ok) << c.name;
    }
}

/// Fetches, waits for the fetch thread, activates: what the holder does, without a runtime.
void fetchAndActivate(ThreadedRemoteConfig& s) {
    auto t = s.fetchAsync(std::chrono::seconds(0));
    s.waitIdle();
    ASSERT_TRUE(t->isCompleted());
    if (s.info().lastFetchStatus == LastFetchStatus::Success) s.activateAsync();
}

TEST(DesktopRemoteConfig, ReadsAFileAndReportsAMissingOne) {
    test::ScratchDir dir;
    const auto path = dir.path() / "remote.json";
    std::ofstream(path) << R"({"entries": {"adDelay": "3", "versionNumber": "9"}, "state": "UPDATE"})";
    std::vector<std::string> errors;
    DesktopRemoteConfig s(path.string(), [&](std::string e) { errors.push_back(e); });
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Pending);
    fetchAndActivate(s);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(s.getValue("adDelay"), "3");
    EXPECT_EQ(s.getValue("absent"), "");
    EXPECT_EQ(s.allValues().size(), 2u);

    std::filesystem::remove(path);
    fetchAndActivate(s);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(s.getValue("adDelay"), "3") << "a failed fetch leaves the active values alone";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr(path.string()));
}

/// Serves one HTTP answer on a local port.
class OneShotServer {
public:
    OneShotServer(int status, std::string body) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, status, body = std::move(body)] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[1024];
            for (ssize_t n; req.find("\r\n\r\n") == std::string::npos && (n = read(c, buf, sizeof buf)) > 0;)
                req.append(buf, size_t(n));
            request = req;
            std::string answer = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            (void)!write(c, answer.data(), answer.size());
            close(c);
        });
    }
    ~OneShotServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }
    std::string request;

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(DesktopRemoteConfig, FetchesOverHttp) {
    {
        OneShotServer server(200, R"({"entries": {"openAd": "2"}, "state": "UPDATE"})");
        DesktopRemoteConfig s(server.url());
        fetchAndActivate(s);
        EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);
        EXPECT_EQ(s.getValue("openAd"), "2");
        EXPECT_THAT(server.request, ::testing::StartsWith("GET /config HTTP/1.1"));
    }
    OneShotServer server(503, "busy");
    std::vector<std::string> errors;
    DesktopRemoteConfig s(server.url(), [&](std::string e) { errors.push_back(e); });
    fetchAndActivate(s);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(errors.size(), 1u);
}

TEST(SimulatedRemoteConfig, ACacheYoungerThanTheExpirationIsNotFetchedAgain) {
    SimulatedRemoteConfig s;
    s.setValue("adDelay", "4");
    fetchAndActivate(s);
    s.setValue("adDelay", "8");
    auto cached = s.fetchAsync(std::chrono::hours(1));
    EXPECT_TRUE(cached->isCompleted());
    EXPECT_EQ(s.fetchCount(), 1);
    fetchAndActivate(s);  // zero expiration: always asks
    EXPECT_EQ(s.fetchCount(), 2);
    EXPECT_EQ(s.getValue("adDelay"), "8");
}

}  // namespace
}  // namespace rr::platform
