/*
 * Runs a node script as a child process and talks to it through two pipes, and hands out loopback
 * ports where connecting fails or nobody answers. Commands go line by line to the child's standard
 * input, while a reader thread parses its standard output as JSON lines into a list that only
 * grows. The waiting calls scan that list from its start under lock_, and changed_ wakes them for
 * each new line and for the end of the output. Ending the child closes its output, which in turn
 * ends the reader thread.
 */
#include "tests/support/node_peer.h"

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace testpeer {

namespace {

// A socket bound to an ephemeral loopback port; *port is the port.
int BoundLoopbackSocket(int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0, from the zeroed address, lets the kernel pick a free port; getsockname then reads
    // back which one it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

// The socket is closed without ever listening, so a connection to the port is refused as long as
// no other socket takes it.
int ClosedPort() {
    int port = 0;
    close(BoundLoopbackSocket(&port));
    return port;
}

// port_ is written while fd_ is initialised, so it must be declared before fd_. Nothing accepts
// here: the kernel completes handshakes up to the backlog, and the client then hears nothing.
SilentListener::SilentListener(int backlog) : fd_(BoundLoopbackSocket(&port_)) {
    listen(fd_, backlog);
}

SilentListener::~SilentListener() {
    close(fd_);
}

std::string NodePeer::PeerDir() {
    return QUARN_SOCKETIO_PEER_DIR;
}

NodePeer::NodePeer(std::vector<std::string> args, std::string script) {
    signal(SIGPIPE, SIG_IGN);  // a peer that died must fail a write, not end the test
    int inPipe[2];
    int outPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    // Were the child to keep the write end of its own input, it would never see that input end.
    posix_spawn_file_actions_addclose(&actions, inPipe[1]);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    std::vector<std::string> all = {"node", PeerDir() + "/" + script};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its copy of the output's write end, or read() would never report the
    // end and joining the reader would hang.
    close(inPipe[0]);
    close(outPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    if (rc != 0) {
        close(in_);
        close(out_);
        throw std::runtime_error(std::string("cannot start node: ") + std::strerror(rc));
    }
    reader_ = std::thread([this] { ReadLoop(); });
    auto listening = WaitForEvent("listening", 15s);
    if (!listening) {
        // The test fails saying why (node's own message went to the error stream); nothing is
        // left running, and no joinable thread meets the throw.
        Kill();
        if (reader_.joinable()) reader_.join();
        close(out_);
        out_ = -1;
        // A peer that exited by itself, say with 1, leaves status_ at 1; one still running was
        // killed just above, which Wait stores as -1.
        std::string why = status_ >= 0 ? "exited with status " + std::to_string(status_)
                                       : "did not start listening within 15 s";
        std::error_code ec;
        if (!std::filesystem::exists(PeerDir() + "/node_modules", ec))
            why += "; its packages are not installed (run scripts/setup.sh)";
        throw std::runtime_error("node test peer " + script + " " + why);
    }
    port_ = static_cast<int>(listening->Member("port")->i());
}

// The order matters: the kill ends the output, that ends the reader, and only then is out_ closed,
// so the thread never reads a closed or reused descriptor.
NodePeer::~NodePeer() {
    Kill();
    if (reader_.joinable()) reader_.join();
    if (out_ >= 0) close(out_);
}

std::string NodePeer::url(const std::string& path) const {
    return "ws://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NodePeer::socketIoUrl() const {
    return url("/socket.io/?EIO=3&transport=websocket");
}

// Loops because write() may take only part of the line. After Wait has closed in_, or on a write
// error, the rest is dropped without a report.
void NodePeer::Command(const std::string& jsonLine) {
    std::string line = jsonLine + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0 && in_ >= 0) {
        const ssize_t n = write(in_, p, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

bool NodePeer::Apply(const std::string& jsonLine, std::chrono::milliseconds timeout) {
    // Counted before sending, so a quick answer is not taken for an old one: with 2 "done" lines
    // so far, only the third ends the wait. Overlapping calls could both accept the same line.
    const size_t before = Count("done");
    Command(jsonLine);
    size_t seen = 0;
    return WaitFor(
               [&](const json::JSONObject& line) {
                   auto e = line.Member("ev");
                   return e && e->str() == "done" && ++seen > before;
               },
               timeout)
        .has_value();
}

void NodePeer::ReadLoop() {
    std::string pending;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        size_t start = 0;
        // Handles each complete line; a partial one stays in `pending` for the next read, and one
        // still unfinished when the output ends is dropped.
        for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = pending.substr(start, nl - start);
            json::JSONObject parsed;
            try {
                parsed = json::JSONObject::Parse(line);
            } catch (...) {
                // Output that is not JSON is skipped; the loop's step still moves past it.
                continue;
            }
            std::lock_guard<std::mutex> hold(lock_);
            lines_.push_back(parsed);
            changed_.notify_all();
        }
        pending.erase(0, start);
    }
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    changed_.notify_all();
}

// Earlier lines count too, so an event already received answers at once. `match` sees each line
// once, in order, which lets callers count inside it. It runs with lock_ held and so must not call
// Lines, Count or another wait.
std::optional<json::JSONObject> NodePeer::WaitFor(
    const std::function<bool(const json::JSONObject&)>& match, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(lock_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t seen = 0;
    for (;;) {
        for (; seen < lines_.size(); ++seen) {
            if (match(lines_[seen])) return lines_[seen];
        }
        // Checked after the scan, so lines that came before the end are still found.
        if (ended_) return std::nullopt;
        if (changed_.wait_until(hold, deadline) == std::cv_status::timeout) {
            for (; seen < lines_.size(); ++seen) {
                if (match(lines_[seen])) return lines_[seen];
            }
            return std::nullopt;
        }
    }
}

std::optional<json::JSONObject> NodePeer::WaitForEvent(const std::string& ev,
                                                       std::chrono::milliseconds timeout) {
    return WaitFor(
        [&](const json::JSONObject& line) {
            auto e = line.Member("ev");
            return e && e->str() == ev;
        },
        timeout);
}

std::vector<json::JSONObject> NodePeer::Lines() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
}

size_t NodePeer::Count(const std::string& ev) const {
    size_t n = 0;
    for (const auto& line : Lines()) {
        auto e = line.Member("ev");
        if (e && e->str() == ev) ++n;
    }
    return n;
}

// Counts from the first line ever received, so n is a total, not a number of further events; it
// starts at 1, as 0 never matches.
bool NodePeer::WaitCount(const std::string& ev, size_t n, std::chrono::milliseconds timeout) {
    size_t seen = 0;
    return WaitFor(
               [&](const json::JSONObject& line) {
                   auto e = line.Member("ev");
                   return e && e->str() == ev && ++seen == n;
               },
               timeout)
        .has_value();
}

void NodePeer::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

// Reaps the child once; clearing pid_ makes later calls return the stored status and keeps Kill
// from signalling a reused process id. It blocks until the child ends, and its input stays open
// until then.
int NodePeer::Wait() {
    if (pid_ > 0) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
    }
    return status_;
}

}  // namespace testpeer
