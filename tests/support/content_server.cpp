#include "tests/support/content_server.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

// The server's own threads run inside the uninstrumented cpp-httplib library, whose locking
// ThreadSanitizer cannot see; its reports there are not about the code under test.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}

namespace testsupport {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form-style decoding of the request path: "%xx" is a byte, "+" a space. The clients under test
// send spaces as "+", so a literal "+" only ever arrives as "%2b".
std::string DecodePath(const std::string& target) {
    std::string raw = target.substr(0, target.find('?'));
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 &&
                   HexValue(raw[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    while (!out.empty() && out.front() == '/') out.erase(out.begin());
    return out;
}

bool SafeRelative(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos ||
            part.find('\0') != std::string::npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // One read of the whole file: the benches measure the client, not this server.
    out.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<std::size_t>(in.gcount()) == out.size();
}

}  // namespace

const char* FaultKindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::None:
            return "none";
        case FaultKind::Status404:
            return "404";
        case FaultKind::Status500:
            return "500";
        case FaultKind::DropMidBody:
            return "drop-mid-body";
        case FaultKind::Stall:
            return "stall";
        case FaultKind::WrongBody:
            return "wrong-body";
        case FaultKind::ShortBody:
            return "short-body";
        case FaultKind::Slow:
            return "slow";
        case FaultKind::Redirect:
            return "redirect";
        case FaultKind::HugeLength:
            return "huge-length";
        case FaultKind::Endless:
            return "endless";
    }
    return "?";
}

struct ContentServer::Impl {
    httplib::Server server;
};

ContentServer::ContentServer(std::filesystem::path root)
    : root_(std::move(root)), impl_(std::make_unique<Impl>()) {
    auto& server = impl_->server;
    // Enough workers for every connection a client keeps open, plus stalled ones.
    server.new_task_queue = [] { return new httplib::ThreadPool(96); };
    server.set_keep_alive_timeout(1);
    // Small answers go out at once instead of waiting for the client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        ServedRequest record;
        record.arrival = Enter();
        record.target = req.target;
        record.path = DecodePath(req.target);
        std::chrono::milliseconds latency;
        {
            std::lock_guard lock(lock_);
            latency = latency_;
        }
        if (latency.count() > 0 && WaitStop(latency)) {
            record.status = 503;
            Record(record);
            Leave();
            res.status = 503;
            return;
        }
        WaitForCompany();
        Fault fault = NextFault(record.path);
        record.fault = fault.kind;

        auto body = std::make_shared<std::string>();
        bool found = SafeRelative(record.path) && ReadFile(root_ / record.path, *body);
        switch (fault.kind) {
            case FaultKind::Stall: {
                std::chrono::milliseconds limit;
                {
                    std::lock_guard lock(lock_);
                    limit = stallLimit_;
                }
                // Recorded when it arrives (status 0: no answer), since it may never end.
                Record(record);
                WaitStop(limit);
                Leave();
                res.status = 503;
                return;
            }
            case FaultKind::Redirect:
                record.status = 302;
                Record(record);
                Leave();
                res.set_redirect(fault.location);
                return;
            case FaultKind::Status404:
                found = false;
                break;
            case FaultKind::Status500:
                *body = "internal error";
                break;
            case FaultKind::WrongBody:
                for (auto& c : *body) c = static_cast<char>(~static_cast<unsigned char>(c));
                break;
            case FaultKind::ShortBody:
                body->resize(body->size() / 2);
                break;
            case FaultKind::None:
            case FaultKind::DropMidBody:
            case FaultKind::Slow:
            case FaultKind::HugeLength:
            case FaultKind::Endless:
                break;
        }
        if (!found) {
            *body = "not found";
            record.status = 404;
        } else if (fault.kind == FaultKind::Status500) {
            record.status = 500;
        } else {
            record.status = 200;
        }
        res.status = record.status;

        auto written = std::make_shared<std::size_t>(0);
        auto done = [this, record, written](bool) mutable {
            record.bodyBytes = *written;
            Record(record);
            Leave();
        };
        if (record.status == 200 && fault.kind == FaultKind::Endless) {
            // The file over and over, in pieces of 64 KiB or more (an empty file as "x"s).
            if (body->empty()) *body = "x";
            const std::string once = *body;
            while (body->size() < 65536) *body += once;
            res.set_chunked_content_provider(
                "application/octet-stream",
                [this, body, written](std::size_t, httplib::DataSink& sink) {
                    if (WaitStop(std::chrono::milliseconds(0))) return false;
                    CountSent(body->size());
                    if (!sink.write(body->data(), body->size())) return false;
                    *written += body->size();
                    return true;
                },
                done);
            return;
        }
        if (record.status == 200 && fault.kind == FaultKind::HugeLength) {
            res.set_content_provider(
                std::size_t{1} << 31, "application/octet-stream",
                [this, body, written](std::size_t offset, std::size_t length,
                                      httplib::DataSink& sink) {
                    if (offset >= body->size()) return false;  // closes the connection
                    std::size_t n = std::min(length, body->size() - offset);
                    CountSent(n);
                    if (!sink.write(body->data() + offset, n)) return false;
                    *written += n;
                    return true;
                },
                done);
            return;
        }
        const std::size_t total = body->size();
        const std::size_t dropAt =
            fault.kind == FaultKind::DropMidBody && record.status == 200 ? total / 2 : total;
        const bool slow = fault.kind == FaultKind::Slow && record.status == 200;
        const std::size_t chunk = slow ? std::max<std::size_t>(1, fault.chunkBytes) : 65536;
        const auto delay = fault.chunkDelay;
        const bool paced = slow && fault.paced;
        res.set_content_provider(
            total, record.status == 200 ? "application/octet-stream" : "text/plain",
            [this, body, written, dropAt, slow, paced, chunk, delay](
                std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset >= dropAt) return false;  // closes the connection mid-body
                if (paced ? !TakeChunk() : slow && WaitStop(delay)) return false;
                std::size_t n = std::min({length, chunk, dropAt - offset});
                CountSent(n);  // counted first: the client may hold them before write returns
                if (!sink.write(body->data() + offset, n)) return false;
                *written += n;
                return true;
            },
            done);
    });
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("content server: cannot listen on 127.0.0.1");
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    // A stop before the accept loop runs would be lost (and the destructor would wait for ever).
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ContentServer::~ContentServer() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
}

std::string ContentServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void ContentServer::AddFault(const std::string& path, Fault fault) {
    std::lock_guard lock(lock_);
    scripts_[path].push_back(fault);
}

void ContentServer::SetDefaultFault(Fault fault) {
    std::lock_guard lock(lock_);
    defaultFault_ = fault;
}

void ContentServer::SetFaultChooser(FaultChooser chooser) {
    std::lock_guard lock(lock_);
    chooser_ = std::move(chooser);
}

void ContentServer::ClearFaults() {
    std::lock_guard lock(lock_);
    scripts_.clear();
    defaultFault_ = Fault{};
    chooser_ = nullptr;
}

void ContentServer::HoldUntilInFlight(std::size_t count, std::chrono::milliseconds linger,
                                      std::chrono::milliseconds bound) {
    {
        std::lock_guard lock(lock_);
        holdCount_ = count;
        holdLinger_ = linger;
        holdBound_ = bound;
        lingering_ = false;
    }
    stopCv_.notify_all();
}

void ContentServer::WaitForCompany() {
    std::unique_lock lock(lock_);
    if (holdCount_ == 0) return;
    stopCv_.notify_all();  // this arrival may be the one the others wait for
    stopCv_.wait_for(lock, holdBound_, [this] {
        return stopping_ || holdCount_ == 0 || lingering_ || inFlight_ >= holdCount_;
    });
    if (holdCount_ == 0 || stopping_) return;
    if (!lingering_) {
        // The count is reached (or given up on): every held answer waits the linger, once.
        lingering_ = true;
        stopCv_.notify_all();
        stopCv_.wait_for(lock, holdLinger_, [this] { return stopping_; });
        holdCount_ = 0;
        lingering_ = false;
        stopCv_.notify_all();
        return;
    }
    stopCv_.wait(lock, [this] { return stopping_ || holdCount_ == 0; });
}

void ContentServer::ReleaseChunks(std::size_t chunks) {
    {
        std::lock_guard lock(lock_);
        releasedChunks_ += chunks;
    }
    stopCv_.notify_all();
}

bool ContentServer::TakeChunk() {
    std::unique_lock lock(lock_);
    stopCv_.wait(lock, [this] { return stopping_ || releasedChunks_ > 0; });
    if (stopping_) return false;
    --releasedChunks_;
    return true;
}

void ContentServer::SetLatency(std::chrono::milliseconds latency) {
    std::lock_guard lock(lock_);
    latency_ = latency;
}

void ContentServer::SetStallLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(lock_);
    stallLimit_ = limit;
}

void ContentServer::WaitRecorded(std::unique_lock<std::mutex>& lock) const {
    recordedCv_.wait_for(lock, std::chrono::seconds(5), [this] { return recorded_ >= arrived_; });
}

std::vector<ServedRequest> ContentServer::Served() const {
    std::unique_lock lock(lock_);
    WaitRecorded(lock);
    // Records are written when answers end, which need not be the order requests came in.
    auto served = served_;
    std::stable_sort(
        served.begin(), served.end(),
        [](const ServedRequest& a, const ServedRequest& b) { return a.arrival < b.arrival; });
    return served;
}

std::size_t ContentServer::RequestCount(const std::string& path) const {
    std::unique_lock lock(lock_);
    WaitRecorded(lock);
    return static_cast<std::size_t>(std::count_if(
        served_.begin(), served_.end(), [&](const ServedRequest& r) { return r.path == path; }));
}

void ContentServer::WaitLeft(std::unique_lock<std::mutex>& lock) const {
    recordedCv_.wait_for(lock, std::chrono::seconds(5), [this] { return left_ >= arrived_; });
}

std::size_t ContentServer::InFlight() const {
    std::unique_lock lock(lock_);
    WaitLeft(lock);
    return inFlight_.load();
}

void ContentServer::ResetRecords() {
    std::unique_lock lock(lock_);
    WaitLeft(lock);
    served_.clear();
    peak_ = inFlight_.load();
}

Fault ContentServer::NextFault(const std::string& path) {
    std::lock_guard lock(lock_);
    const std::size_t earlier = requestsByPath_[path]++;
    auto it = scripts_.find(path);
    if (it != scripts_.end()) {
        auto& steps = it->second;
        while (!steps.empty() && steps.front().times <= 0) steps.erase(steps.begin());
        if (!steps.empty()) {
            Fault f = steps.front();
            if (--steps.front().times <= 0) steps.erase(steps.begin());
            return f;
        }
    }
    return chooser_ ? chooser_(path, earlier) : defaultFault_;
}

void ContentServer::Record(ServedRequest record) {
    std::function<void()> observer;
    {
        std::lock_guard lock(lock_);
        served_.push_back(std::move(record));
        ++recorded_;
        observer = recordObserver_;
    }
    recordedCv_.notify_all();
    if (observer) observer();
}

void ContentServer::CountSent(std::size_t bytes) {
    {
        std::lock_guard lock(sentLock_);
        bytesSent_ += bytes;
    }
    sentCv_.notify_all();
}

std::size_t ContentServer::WaitBytesSent(std::size_t bytes,
                                         std::chrono::steady_clock::duration bound) const {
    std::unique_lock lock(sentLock_);
    sentCv_.wait_for(lock, bound, [&] { return bytesSent_.load() >= bytes; });
    return bytesSent_.load();
}

void ContentServer::ObserveRecords(std::function<void()> observer) {
    std::lock_guard lock(lock_);
    recordObserver_ = std::move(observer);
}

std::size_t ContentServer::Enter() {
    std::size_t arrival;
    {
        std::lock_guard lock(lock_);
        arrival = ++arrived_;
    }
    std::size_t now = ++inFlight_;
    std::size_t peak = peak_.load();
    while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
    }
    return arrival;
}

void ContentServer::Leave() {
    {
        std::lock_guard lock(lock_);
        --inFlight_;
        ++left_;
    }
    recordedCv_.notify_all();
}

bool ContentServer::WaitStop(std::chrono::milliseconds limit) {
    std::unique_lock lock(lock_);
    return stopCv_.wait_for(lock, limit, [this] { return stopping_; });
}

}  // namespace testsupport
