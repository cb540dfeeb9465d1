// A node test peer (tests/socketio/peer/server.js) run as a child process on 127.0.0.1: started
// with its arguments, its JSON log lines collected on a reader thread, commands written to its
// standard input, killed on destruction.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/json/json_object.h"

namespace testpeer {

using namespace std::chrono_literals;

// A loopback port where nothing listens.
int ClosedPort();

// A loopback socket that listens and never answers on its own: a server that hangs in the
// opening; a test may accept its connections through fd().
class SilentListener {
public:
    explicit SilentListener(int backlog);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }

private:
    int port_ = 0;
    int fd_;
};

class NodePeer {
public:
    // Runs "node <peer folder>/<script> args..." and waits for its {"ev":"listening"} line;
    // throws std::runtime_error saying why when the peer does not get there.
    // SIGPIPE is ignored from then on in the whole process (a dead peer fails a write instead).
    explicit NodePeer(std::vector<std::string> args, std::string script = "server.js");
    ~NodePeer();
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    // ws://127.0.0.1:port/socket.io/?EIO=3&transport=websocket
    std::string socketIoUrl() const;

    void Command(const std::string& jsonLine);
    // Sends a command to a raw peer and waits until the peer reports it done; false when not.
    bool Apply(const std::string& jsonLine, std::chrono::milliseconds timeout = 5s);
    // The first logged line (from the start) for which match is true, waiting up to timeout.
    std::optional<json::JSONObject> WaitFor(
        const std::function<bool(const json::JSONObject&)>& match,
        std::chrono::milliseconds timeout = 5s);
    // The first line with "ev" equal to ev (and, when given, field key equal to value).
    std::optional<json::JSONObject> WaitForEvent(const std::string& ev,
                                                 std::chrono::milliseconds timeout = 5s);
    std::vector<json::JSONObject> Lines() const;
    size_t Count(const std::string& ev) const;
    // Waits up to timeout until n lines with "ev" equal to ev are logged; false when not. The log
    // comes through a pipe, so a client can see the peer's answer before the line that notes it.
    bool WaitCount(const std::string& ev, size_t n, std::chrono::milliseconds timeout = 5s);
    // Kills the process (no goodbye to its clients) and waits for it.
    void Kill();
    // Waits for the process to end by itself; its exit status, or -1.
    int Wait();

    static std::string PeerDir();

private:
    void ReadLoop();

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<json::JSONObject> lines_;
    bool ended_ = false;
    int status_ = -1;
};

}  // namespace testpeer
