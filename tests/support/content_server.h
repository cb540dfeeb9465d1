// A content server for tests and benches: an in-process HTTP server on 127.0.0.1 with an
// ephemeral port that serves the files of one folder (packages built by apps/pack) and injects
// faults per path from a small script (or a chooser function). It records what it served and the
// peak number of requests in flight at once. Tests synchronise with it on events, not on time:
// answers can be held until a number of requests is in flight, and paced transfers send each
// chunk only when the test releases it.
//
// Threads: requests are served on the server's own worker threads; every public member is
// thread-safe. The destructor stops the server, releasing stalled requests first.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

enum class FaultKind {
    None,
    Status404,    // answer 404 with a short text body
    Status500,    // answer 500 with a short text body
    DropMidBody,  // announce the full length, send half of the body, close the connection
    Stall,        // send nothing at all until the server stops (or stallLimit passes)
    WrongBody,    // status 200, the full length, but every byte flipped
    ShortBody,    // status 200 with only the first half of the body (and its length announced)
    Slow,         // the right body in small chunks with a pause before each
    Redirect,     // 302 to `location`
    HugeLength,   // status 200 announcing 2^31 bytes, then the real body and a closed connection
    Endless,      // status 200 without a length, the body over and over until the client quits
};
const char* FaultKindName(FaultKind kind);

// One step of a path's script: the next `times` requests of the path get `kind`.
struct Fault {
    Fault() = default;
    Fault(FaultKind k, int n = 1) : kind(k), times(n) {}  // NOLINT: a kind reads as a fault
    FaultKind kind = FaultKind::None;
    int times = 1;
    // Slow transfer: bytes per chunk and the pause before each chunk; when paced, each chunk
    // waits for a release (ReleaseChunks) instead of the pause.
    std::size_t chunkBytes = 4096;
    std::chrono::milliseconds chunkDelay{5};
    bool paced = false;
    std::string location;  // Redirect target
};

// What one request got.
struct ServedRequest {
    std::string path;    // the decoded path below the root, without the leading "/"
    std::string target;  // the request target as sent (still escaped)
    int status = 0;
    FaultKind fault = FaultKind::None;
    std::size_t bodyBytes = 0;  // bytes of body the server wrote
    std::size_t arrival = 0;    // 1 for the first request the server ever got, and so on
};

class ContentServer {
public:
    // Serves `root` at http://127.0.0.1:<port>/. Throws std::runtime_error when it cannot listen.
    explicit ContentServer(std::filesystem::path root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;
    const std::filesystem::path& root() const { return root_; }

    // Appends steps to the script of a path (relative to the root, "/" separated, unescaped).
    void AddFault(const std::string& path, Fault fault);
    // Every request of every path gets this fault (after the path's own script is used up).
    void SetDefaultFault(Fault fault);
    // Picks the fault of each request whose path has no script step left, in place of the
    // default: gets the path and how many requests of it came before. Called under the server's
    // lock, from its threads.
    using FaultChooser = std::function<Fault(const std::string& path, std::size_t earlier)>;
    void SetFaultChooser(FaultChooser chooser);
    void ClearFaults();
    // A pause before every answer.
    void SetLatency(std::chrono::milliseconds latency);
    // Holds every answer until `count` requests are in flight at once, then `linger` longer (so
    // that a request beyond the count would be seen in flight too); from then on (until set
    // again) answers go out at once. `bound` is only a failure bound: a request held that long
    // is answered anyway. 0 holds nothing.
    void HoldUntilInFlight(std::size_t count,
                           std::chrono::milliseconds linger = std::chrono::milliseconds(0),
                           std::chrono::milliseconds bound = std::chrono::seconds(30));
    // Lets `chunks` more chunks of paced transfers go out (over all of them).
    void ReleaseChunks(std::size_t chunks);
    // Body bytes handed to the connections so far by all transfers, finished or not.
    std::size_t BytesSent() const { return bytesSent_.load(); }
    // Waits until at least `bytes` were sent (at most `bound`); answers the bytes sent then.
    std::size_t WaitBytesSent(std::size_t bytes, std::chrono::steady_clock::duration bound) const;
    // Longest time a stalled request is held (the server's stop always releases it).
    void SetStallLimit(std::chrono::milliseconds limit);

    // What was served so far, in the order the requests arrived. A response's record is written
    // once its body has gone out, which can be just after the client saw it, so these wait
    // (briefly) for every request that has arrived to be recorded.
    std::vector<ServedRequest> Served() const;
    // Called on the server's thread after each request is recorded, so a test can wake a loop
    // that waits for one (a stalled request is recorded when it arrives).
    void ObserveRecords(std::function<void()> observer);
    // Requests of one path so far.
    std::size_t RequestCount(const std::string& path) const;
    std::size_t PeakConcurrent() const { return peak_.load(); }
    // Requests being answered; waits (briefly) for answers already sent to be counted out.
    std::size_t InFlight() const;
    // Forgets what was served and the peak, after answers already sent are counted out.
    void ResetRecords();

private:
    struct Impl;
    Fault NextFault(const std::string& path);
    void Record(ServedRequest record);
    // Counts a request in; gives its arrival number.
    std::size_t Enter();
    void Leave();
    // Waits until the server stops or `limit` passes; true when the server stops.
    bool WaitStop(std::chrono::milliseconds limit);
    // Holds a request that has entered while HoldUntilInFlight asks for more in flight.
    void WaitForCompany();
    void CountSent(std::size_t bytes);
    // Takes one released chunk; false when the server stops first.
    bool TakeChunk();
    // Under lock_: waits (a few seconds at most) until every arrived request is recorded.
    void WaitRecorded(std::unique_lock<std::mutex>& lock) const;
    // Under lock_: waits (a few seconds at most) until every arrived request has left.
    void WaitLeft(std::unique_lock<std::mutex>& lock) const;

    std::filesystem::path root_;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex lock_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::map<std::string, std::vector<Fault>> scripts_;
    Fault defaultFault_;
    FaultChooser chooser_;
    std::map<std::string, std::size_t> requestsByPath_;
    std::chrono::milliseconds latency_{0};
    std::size_t holdCount_ = 0;
    std::chrono::milliseconds holdLinger_{0};
    std::chrono::milliseconds holdBound_{0};
    bool lingering_ = false;
    std::size_t releasedChunks_ = 0;
    std::atomic<std::size_t> bytesSent_{0};
    std::chrono::milliseconds stallLimit_{60000};
    std::vector<ServedRequest> served_;
    mutable std::condition_variable recordedCv_;
    std::function<void()> recordObserver_;
    mutable std::mutex sentLock_;
    mutable std::condition_variable sentCv_;
    std::size_t arrived_ = 0;   // requests that entered, ever
    std::size_t recorded_ = 0;  // of those, recorded, ever
    std::size_t left_ = 0;      // of those, answered or dropped, ever
    std::atomic<std::size_t> inFlight_{0};
    std::atomic<std::size_t> peak_{0};
};

}  // namespace testsupport
