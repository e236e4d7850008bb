/*
 * Answers one HTTP request from a thread of its own, so that a test can run a real client against
 * it. The constructor binds and listens before it starts the thread, so `url()` can be used as
 * soon as the object exists. The thread stores the request before it calls `answer`, so a test may
 * look at `request` once its client has been answered. The destructor ends the wait for a client
 * and joins the thread.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

namespace rr::test {

/// Serves one HTTP connection on a local port: reads the request, then hands the socket to `answer`.
class OneShotServer {
public:
    explicit OneShotServer(std::function<void(int client)> answer) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the system picks a free one; `getsockname` then reads it back
        // for `url()`.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, answer = std::move(answer)] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[1024];
            for (ssize_t n; req.find("\r\n\r\n") == std::string::npos && (n = read(c, buf, sizeof buf)) > 0;)
                req.append(buf, size_t(n));
            request = req;
            answer(c);
            close(c);
        });
    }
    /// Answers `body` with HTTP status `status`.
    OneShotServer(int status, std::string body)
        : OneShotServer([status, body = std::move(body)](int c) {
              std::string answer = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
              (void)!send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
          }) {}
    ~OneShotServer() {
        // On Linux this wakes an `accept` still waiting because no client came; the join below
        // would hang otherwise.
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

}  // namespace rr::test
