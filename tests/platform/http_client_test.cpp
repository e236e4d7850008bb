/*
 * Tests sendHttpRequest against servers on the loopback address, covering what it returns for
 * answers, refusals and transfers given up. Each test starts what it needs, sends one request per
 * case and inspects the HttpAnswer. A failed request is reported through the answer's error text,
 * with status 0, and not by an exception.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "one_shot_server.h"
#include "platform/http/http_client.h"

namespace rr::platform {
namespace {

using ::testing::HasSubstr;

TEST(HttpClient, AnAnswerIsItsStatusAndBodyUnlessItsStatusOrSizeFailsIt) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool errorStatusFails;
        size_t maxAnswerBytes;
        long wantStatus;
        std::string wantBody, wantError;
    };
    // A failed case hands back neither status nor body, even though the server sent both. The cap
    // is inclusive: 1024 bytes pass and 1025 fail.
    const Case cases[] = {
        {"an error status handed back", 404, "nope", false, 1 << 20, 404, "nope", ""},
        {"an error status that fails", 503, "busy", true, 1 << 20, 0, "", "returned error: 503"},
        {"an answer at its cap", 200, std::string(1024, 'x'), false, 1024, 200, std::string(1024, 'x'), ""},
        {"an answer past its cap", 200, std::string(1025, 'x'), false, 1024, 0, "",
         "the answer is larger than 1 KB; the rest was refused"},
    };
    for (const auto& c : cases) {
        test::OneShotServer server(c.status, c.body);
        HttpAnswer a = sendHttpRequest(
            {.url = server.url(), .errorStatusFails = c.errorStatusFails, .maxAnswerBytes = c.maxAnswerBytes});
        EXPECT_EQ(a.status, c.wantStatus) << c.name;
        EXPECT_EQ(a.body, c.wantBody) << c.name;
        EXPECT_THAT(a.error, HasSubstr(c.wantError)) << c.name;
        // HasSubstr accepts any text when wantError is empty, so this line is what shows that no
        // error was reported.
        EXPECT_EQ(a.ok(), c.wantError.empty()) << c.name;
    }
}

TEST(HttpClient, APostCarriesItsHeadersAndBody) {
    httplib::Server server;
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("X-Ride") + " " + req.body, "text/plain");
    });
    // Binding before the thread starts makes the port known here, and connections wait for
    // is_running().
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HttpAnswer a = sendHttpRequest(
        {.url = "http://127.0.0.1:" + std::to_string(port) + "/echo", .headers = {"X-Ride: 7"}, .postBody = "ping"});
    // stop() makes listen_after_bind return; without it the join would never end.
    server.stop();
    serving.join();
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "7 ping") << "the server echoes the header and the body it was sent";
}

TEST(HttpClient, ARefusedConnectionSaysWhereAndWhy) {
    // A port that was free a moment ago: nothing listens there.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
    // back. The socket never listens and is closed before the request, so the connection is
    // refused.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    const std::string port = std::to_string(ntohs(addr.sin_port));

    HttpAnswer a = sendHttpRequest({.url = "http://127.0.0.1:" + port + "/config"});
    EXPECT_EQ(a.status, 0);
    EXPECT_THAT(a.error, HasSubstr("127.0.0.1 port " + port));
    EXPECT_EQ(a.errorKind, "Couldn't connect to server");
    EXPECT_THAT(a.error, HasSubstr(a.errorKind));
    EXPECT_FALSE(a.gaveUp);
}

TEST(HttpClient, GivingUpEndsATransferTheServerHoldsOpen) {
    test::OneShotServer server([](int c) {
        char byte;
        (void)!recv(c, &byte, 1, 0);  // until the client hangs up
    });
    // giveUp answers true whenever asked, so the transfer must end long before the 30 s time-out,
    // and gaveUp tells the two endings apart.
    HttpAnswer a = sendHttpRequest({.url = server.url(), .timeout = std::chrono::seconds(30), .giveUp = [] { return true; }});
    EXPECT_TRUE(a.gaveUp);
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(a.status, 0);
}

TEST(HttpClient, OnlyHttpAndHttpsAreSpoken) {
    HttpAnswer a = sendHttpRequest({.url = "file:///etc/hostname"});
    EXPECT_FALSE(a.ok());
    // An empty body shows that nothing of the local file was handed back.
    EXPECT_EQ(a.body, "");
}

}  // namespace
}  // namespace rr::platform
