// The only file that includes curl.
#include "platform/engine/web_request.h"

#include "platform/engine/engine.h"
#include "platform/task/clock.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <unordered_map>

namespace engine {

// An empty tag that the constructor demands. Its definition is here, so code elsewhere cannot
// create one and has to go through Get, while make_shared can still call the constructor.
struct WebRequest::Private {};

// Drops a leading UTF-8 byte order mark and converts nothing else. The bytes EF BB BF 68 69 give
// "hi"; a body shorter than three bytes is returned whole.
std::string ResponseBody::text() const {
    const auto& d = data();
    size_t skip = (d.size() >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) ? 3 : 0;
    return std::string(reinterpret_cast<const char*>(d.data()) + skip, d.size() - skip);
}

// Accepts every length. Above 64 MiB it only skips the reservation, and the buffer grows as data
// arrives.
bool BufferedResponseBody::ReceiveContentLength(uint64_t length) {
    // A forged length must not reserve memory the body never fills.
    if (length <= (64u << 20)) data_.reserve(length);
    return true;
}

// The insert may throw when memory runs out; OnWrite catches that and fails this one transfer.
bool BufferedResponseBody::ReceiveData(const uint8_t* data, size_t size) {
    data_.insert(data_.end(), data, data + size);
    return true;
}

namespace {

void PostWebRequestCompletion(std::function<void()> fn) {
    Engine::Post(std::move(fn));
}

// inFlightCount covers a request from its first send to Finish. unraisedCount runs on until the
// posted completion is gone, so a request can be done and still be counted there.
std::atomic<int> inFlightCount{0};
std::atomic<int> unraisedCount{0};
std::atomic<uint64_t> totalReceivedBytes{0};

}  // namespace

namespace {

// An exception from the body counts as a failure to complete, so it does not escape into the
// worker thread and end the process.
bool CompleteBody(ResponseBody& body) {
    try {
        return body.Complete();
    } catch (...) {
        return false;
    }
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Works byte by byte, so a UTF-8 letter of two bytes becomes two escapes. "/a b#1" becomes
// "/a%20b%231", and a percent sign in a file name becomes "%25", which keeps it literal after curl
// unescapes the path.
std::string EscapePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// http(s) addresses pass unchanged; "file://" + path and plain paths are raw file-system paths
// (as the bundle manager builds them) and are escaped for curl, which unescapes them again.
std::optional<std::string> ToCurlUrl(const std::string& url) {
    // curl takes the address as a C string, which would end at an embedded zero byte and name
    // something else.
    if (url.find('\0') != std::string::npos || url.empty()) return std::nullopt;
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) return url;
    std::string path;
    if (StartsWithNoCase(url, "file://")) {
        path = url.substr(7);
        if (path.empty() || path[0] != '/') return std::nullopt;
    } else if (url.find("://") != std::string::npos) {
        return std::nullopt;
    } else {
        // A plain relative path is resolved against the process's current folder at the time the
        // transfer starts.
        std::error_code ec;
        auto abs = std::filesystem::absolute(url, ec);
        if (ec) return std::nullopt;
        path = abs.string();
    }
    return "file://" + EscapePath(path);
}

}  // namespace

// One thread driving every transfer through a curl multi handle.
class WebRequestWorker {
public:
    // Created on first use, which starts the thread, and destroyed at process exit, which joins
    // it.
    static WebRequestWorker& Instance() {
        static WebRequestWorker worker;
        return worker;
    }

    // Callable from any thread. The operation is queued before the wake-up, so the woken loop
    // finds it; curl remembers a wake-up sent while no poll is running and ends the next poll at
    // once.
    void Submit(std::shared_ptr<WebRequestAsyncOperation> operation) {
        {
            std::lock_guard<std::mutex> g(lock_);
            pending_.push_back(std::move(operation));
        }
        curl_multi_wakeup(multi_);
    }

    void Wake() { curl_multi_wakeup(multi_); }

private:
    // curl holds this object's address as callback data and error buffer. It therefore lives on
    // the heap, owned by transfers_, and must outlive its easy handle.
    struct Transfer {
        std::shared_ptr<WebRequestAsyncOperation> operation;
        std::shared_ptr<WebRequest> request;
        CURL* easy = nullptr;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        bool isHttp = false;
        bool announced = false;
        bool refused = false;  // the body's receiver would not take the announced length
        // The stall limit, on the installed clock: bytes seen since the worker last looked, and
        // when it last saw some.
        std::atomic<bool> gotBytes{false};
        double lastBytesAt = 0;
        bool stalled = false;
    };

    WebRequestWorker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // A step of a manual clock may end a stalled transfer: look at once.
        clockListener_ = task::AddClockListener([this] { Wake(); });
        // Started last, since Run uses multi_. Starting it in the body rather than in an
        // initializer also means that the members declared after thread_ are already constructed.
        thread_ = std::thread([this] { Run(); });
    }

    ~WebRequestWorker() {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        // The listener goes first, because a late clock step would otherwise wake a multi handle
        // that has been freed. The join comes before the cleanup because Run still releases its
        // easy handles on the way out.
        task::RemoveClockListener(clockListener_);
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
        curl_global_cleanup();
    }

    // Once per transfer (per response of a redirect chain's last hop): the announced length.
    static void Announce(Transfer& t) {
        if (t.announced) return;
        // An unknown or zero length returns with announced still false, so the next callback looks
        // again. Until a length is known expected_ is not set, and downloadProgress has no total
        // to divide by.
        curl_off_t length = -1;
        if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
            length <= 0)
            return;
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        if (t.isHttp && (code < 200 || code >= 300)) return;  // a redirect's or an error's own body
        t.announced = true;
        t.request->expected_.store(static_cast<uint64_t>(length));
        // Called from curl's callbacks, and an exception must not unwind through curl's C code. It
        // is turned into a refusal instead.
        try {
            t.refused = !t.request->handler_->ReceiveContentLength(static_cast<uint64_t>(length));
        } catch (...) {
            t.refused = true;
        }
    }

    // Any return value other than n makes curl end the transfer with a write error. The byte
    // counters move only after the receiver has taken the data. The status is not checked here, so
    // the body of an HTTP error reaches the receiver as well.
    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // The length is known before the first byte: announce it first, so that a length the
        // receiver refuses ends the transfer before any of the body is kept.
        Announce(*t);
        if (t->refused) return CURL_WRITEFUNC_ERROR;
        try {
            if (!t->request->handler_->ReceiveData(reinterpret_cast<const uint8_t*>(data), n))
                return CURL_WRITEFUNC_ERROR;
        } catch (...) {  // out of memory: this transfer fails, the process goes on
            return CURL_WRITEFUNC_ERROR;
        }
        t->gotBytes.store(true, std::memory_order_relaxed);
        t->request->received_.fetch_add(n, std::memory_order_relaxed);
        totalReceivedBytes.fetch_add(n, std::memory_order_relaxed);
        return n;
    }

    // A non-zero result makes curl stop with CURLE_ABORTED_BY_CALLBACK. Announcing from here as
    // well lets the length become known, and be refused, before a body byte arrives.
    static int OnProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        (void)dltotal;
        Announce(*t);
        if (t->refused) return 1;
        return t->request->abortRequested_.load() ? 1 : 0;
    }

    // Starts the requests that wait for this one to be done.
    void StartFollowers(WebRequest* done) {
        auto it = followers_.find(done);
        if (it == followers_.end()) return;
        // The list is moved out and its entry erased before the loop, because Start changes
        // followers_: a follower that fails at once calls Released and may start followers of its
        // own.
        auto waiting = std::move(it->second);
        followers_.erase(it);
        for (auto& op : waiting) Start(std::move(op));
    }

    // Runs on the worker thread. A request either waits behind its predecessor, finishes at once
    // with an error, or becomes a transfer.
    void Start(std::shared_ptr<WebRequestAsyncOperation> operation) {
        const std::shared_ptr<WebRequest> request = operation->webRequest();
        // Moving after_ out empties it, so when StartFollowers passes the same request in again it
        // is not held a second time.
        if (auto before = std::move(request->after_)) {
            // Finished requests are done only on this thread, so this test does not race.
            if (!before->isDone()) {
                followers_[before.get()].push_back(std::move(operation));
                // std::move is only a cast here; the pointer is taken by the assignment itself, so
                // before.get() still gives the key.
                followersHeld_[before.get()] = std::move(before);
                return;
            }
        }
        // Catches an abort made before the transfer began. A request held behind another gets here
        // only once that one is done.
        if (request->abortRequested_.load()) {
            // Followers are released on the early failures too, otherwise requests waiting for
            // this one would wait for ever. The local `request` keeps the pointer passed to
            // Released valid.
            request->Finish(WebRequestResult::ConnectionError, "Request aborted", 0, operation);
            Released(request.get());
            return;
        }
        auto url = ToCurlUrl(request->url_);
        if (!url) {
            request->Finish(WebRequestResult::ConnectionError, "Malformed URL: " + request->url_, 0,
                            operation);
            Released(request.get());
            return;
        }
        auto t = std::make_unique<Transfer>();
        t->request = request;
        t->operation = std::move(operation);
        t->isHttp = StartsWithNoCase(*url, "http");
        CURL* e = curl_easy_init();
        t->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, url->c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
        // A redirect may lead only to http or https, so a server's answer cannot turn the transfer
        // into a read of a local file.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(t->request->redirectLimit));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!t->request->caFile.empty())
            curl_easy_setopt(e, CURLOPT_CAINFO, t->request->caFile.c_str());
        // Keeps curl from using signals for its timeouts, which do not suit a process with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // In seconds for the whole transfer, with 0 or less meaning no limit. curl measures this
        // in real time, unlike the stall limit, which follows the installed clock.
        curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(std::max(0, t->request->timeout)));
        if (t->request->connectTimeoutMs > 0)
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(t->request->connectTimeoutMs));
        // The stall count starts here, so the time spent connecting is part of it.
        t->lastBytesAt = task::CurrentClock()->Now();
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        // curl calls the progress function only with NOPROGRESS off; without this line an abort
        // would not be seen from inside a transfer.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_multi_add_handle(multi_, e);
        transfers_.emplace(e, std::move(t));
    }

    // The one place where a started transfer ends with a result, whether curl finished it, it was
    // aborted or it stalled. A handle no longer in the map is ignored.
    void Done(CURL* e, CURLcode code) {
        auto it = transfers_.find(e);
        if (it == transfers_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers_.erase(it);
        curl_multi_remove_handle(multi_, e);
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        // A file transfer has no HTTP status and reports 0.
        if (!t->isHttp) status = 0;
        WebRequestResult result = WebRequestResult::Success;
        std::string error;
        if (code == CURLE_OK) {
            // An HTTP error is decided before the body is completed, so Complete is not called for
            // a 404 even though its bytes were received.
            if (t->isHttp && status >= 400) {
                result = WebRequestResult::ProtocolError;
                error = "HTTP/1.1 " + std::to_string(status);
            } else if (!CompleteBody(*t->request->handler_)) {
                result = WebRequestResult::DataProcessingError;
                error = "Download handler could not complete";
            }
        } else if (code == CURLE_WRITE_ERROR || t->refused) {
            // The refused flag is tested along with the code because a refusal from OnProgress
            // arrives as an abort by callback, which would otherwise be reported as a general
            // connection error.
            result = WebRequestResult::DataProcessingError;
            error = "Download handler refused the data";
        } else if (t->stalled) {
            // EndStalled passes the same code as curl's own timeout; the flag is what tells the
            // two apart.
            result = WebRequestResult::ConnectionError;
            error = "No data received for " + std::to_string(t->request->stallTimeout) + " s";
        } else if (code == CURLE_ABORTED_BY_CALLBACK && t->request->abortRequested_.load()) {
            result = WebRequestResult::ConnectionError;
            error = "Request aborted";
        } else {
            result = WebRequestResult::ConnectionError;
            // curl may leave the buffer empty, in which case the general text for the code is
            // used.
            error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
        }
        curl_easy_cleanup(e);
        // The raw pointer stays valid through Released because the local `t` owns the request
        // until this function returns.
        WebRequest* done = t->request.get();
        t->request->Finish(result, std::move(error), status, std::move(t->operation));
        Released(done);
    }

    void Released(WebRequest* done) {
        // Followers start before the held reference is dropped, so the address that serves as
        // their key cannot pass to a new request in the meantime.
        StartFollowers(done);
        followersHeld_.erase(done);
    }

    // Each round starts new requests, lets curl work, collects finished transfers, then ends
    // aborted and stalled ones before it waits. All curl calls on easy handles are made from this
    // thread.
    void Run() {
        while (true) {
            std::vector<std::shared_ptr<WebRequestAsyncOperation>> pending;
            {
                std::lock_guard<std::mutex> g(lock_);
                if (stop_) break;
                // Swapped out under the lock so that Start runs without it and a caller of Submit
                // is not held up.
                pending.swap(pending_);
            }
            for (auto& r : pending) Start(std::move(r));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
                if (msg->msg == CURLMSG_DONE) Done(msg->easy_handle, msg->data.result);
            // Aborts of transfers that are waiting on the network: end them now.
            std::vector<CURL*> aborted;
            for (auto& [e, t] : transfers_)
                if (t->request->abortRequested_.load()) aborted.push_back(e);
            // The handles are gathered first because Done erases from transfers_ and may add
            // followers to it, which would break a loop over the map.
            for (CURL* e : aborted) Done(e, CURLE_ABORTED_BY_CALLBACK);
            EndStalled();
            // Waits at most 200 ms, or until there is network activity or a wake-up. The limit
            // also bounds how late a stall is noticed when nothing else wakes the loop.
            curl_multi_poll(multi_, nullptr, 0, 200, nullptr);
        }
        // Transfers still open at shutdown are released without Finish, so no completion is posted
        // for them.
        for (auto& [e, t] : transfers_) {
            curl_multi_remove_handle(multi_, e);
            curl_easy_cleanup(e);
        }
        transfers_.clear();
        followers_.clear();
        followersHeld_.clear();
    }

    // Ends the transfers that received nothing for their stall limit, by the installed clock.
    void EndStalled() {
        auto clock = task::CurrentClock();
        const double now = clock->Now();
        // Times of another clock mean nothing on this one: a change of clock starts the counts
        // anew.
        const bool changed = clock != stallClock_;
        // stallClock_ starts out null, so the first call counts as a change and gives the open
        // transfers a fresh start.
        stallClock_ = std::move(clock);
        std::vector<CURL*> stalled;
        for (auto& [e, t] : transfers_) {
            // The exchange stands first so that the flag is consumed even when the clock has
            // changed. The time kept is that of this look, not of the bytes' arrival. With a limit
            // of 30 and a last look with bytes at 100, the transfer ends once the clock reads 130;
            // a limit of 0 or less turns the check off.
            if (t->gotBytes.exchange(false, std::memory_order_relaxed) || changed) {
                t->lastBytesAt = now;
            } else if (t->request->stallTimeout > 0 &&
                       now - t->lastBytesAt >= t->request->stallTimeout) {
                t->stalled = true;
                stalled.push_back(e);
            }
        }
        for (CURL* e : stalled) Done(e, CURLE_OPERATION_TIMEDOUT);
    }

    CURLM* multi_ = nullptr;
    uint64_t clockListener_ = 0;
    std::shared_ptr<task::Clock> stallClock_;  // worker thread only
    std::thread thread_;
    // Guards pending_ and stop_, which other threads write.
    std::mutex lock_;
    std::vector<std::shared_ptr<WebRequestAsyncOperation>> pending_;
    bool stop_ = false;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;  // worker thread only
    // Requests sent to follow one not yet done, by that one (worker thread only); the
    // predecessors are held so that their addresses stay theirs until they are done.
    std::unordered_map<WebRequest*, std::vector<std::shared_ptr<WebRequestAsyncOperation>>>
        followers_;
    std::unordered_map<WebRequest*, std::shared_ptr<WebRequest>> followersHeld_;
};

bool WebRequestAsyncOperation::isDone() const {
    return request_->isDone();
}

float WebRequestAsyncOperation::progress() const {
    return request_->downloadProgress();
}

// After completion the callback runs at once, inside this call. There is no lock around raised_
// and callbacks_, so this belongs on the thread that runs the posted completions.
void WebRequestAsyncOperation::completed(std::function<void(WebRequestAsyncOperation&)> callback) {
    if (!callback) return;
    if (raised_) {
        callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void WebRequestAsyncOperation::RaiseCompleted() {
    if (raised_) return;
    // Set before the callbacks run, so one that is registered from inside a callback is called
    // directly and does not change the list being walked.
    raised_ = true;
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& cb : callbacks) cb(*this);
}

WebRequest::WebRequest(const Private&, std::string url)
    : url_(std::move(url)), handler_(std::make_shared<BufferedResponseBody>()) {}

WebRequest::~WebRequest() = default;

// Creates the request without sending it. Shared ownership is required, because SendWebRequest
// calls shared_from_this.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Private{}, std::move(url));
}

std::string WebRequest::FileUrl(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    std::string text = absolute.lexically_normal().string();
    // A folder keeps its trailing separator (a base address that names go after).
    if (!path.empty() && path.back() == '/' && !text.ends_with("/")) text += "/";
    return "file://" + text;
}

void WebRequest::responseBody(std::shared_ptr<ResponseBody> handler) {
    // After sending, the worker uses handler_ without a lock, so it may no longer be replaced. A
    // null is ignored, which leaves the earlier receiver in place.
    if (sent_ || !handler) return;
    handler_ = std::move(handler);
}

// Transfers at most once; a repeated call returns the same operation while someone still holds it.
// operation_ is a weak reference, so the request does not keep its own operation alive.
std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    if (auto existing = operation_.lock()) return existing;
    std::shared_ptr<WebRequestAsyncOperation> op(new WebRequestAsyncOperation(shared_from_this()));
    operation_ = op;
    if (sent_) {
        // Sent before and every holder of that operation let go: a done one stands for it.
        op->raised_ = isDone();
        return op;
    }
    sent_ = true;
    // Counted before Submit, because the worker could otherwise finish the request and count it
    // out first.
    inFlightCount.fetch_add(1, std::memory_order_relaxed);
    unraisedCount.fetch_add(1, std::memory_order_relaxed);
    WebRequestWorker::Instance().Submit(op);
    return op;
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequestAfter(
    const std::shared_ptr<WebRequest>& before) {
    // after_ has to be in place before the request goes to the worker. The predecessor must
    // already have been sent, since one that is not sent might never finish and would hold this
    // request back; in that case, or when it is the request itself, this is a plain send.
    if (!sent_ && before && before.get() != this && before->sent_) after_ = before;
    return SendWebRequest();
}

void WebRequest::Abort() {
    // Only sets a flag; the worker ends the request and posts its completion. The exchange makes a
    // second call do nothing. Aborting before the send is remembered, and Start then finishes the
    // request without a transfer.
    if (isDone() || abortRequested_.exchange(true)) return;
    if (sent_) WebRequestWorker::Instance().Wake();
}

int WebRequest::UnraisedCount() {
    return unraisedCount.load(std::memory_order_relaxed);
}

int WebRequest::InFlightCount() {
    return inFlightCount.load(std::memory_order_relaxed);
}

// Sums the bytes that receivers accepted over all requests, including those that failed later.
uint64_t WebRequest::TotalReceivedBytes() {
    return totalReceivedBytes.load(std::memory_order_relaxed);
}

WebRequestResult WebRequest::result() const {
    if (!isDone()) return WebRequestResult::InProgress;
    std::lock_guard<std::mutex> g(lock_);
    return result_;
}

std::string WebRequest::error() const {
    if (!isDone()) return {};
    std::lock_guard<std::mutex> g(lock_);
    return error_;
}

long WebRequest::responseCode() const {
    std::lock_guard<std::mutex> g(lock_);
    return status_;
}

// Without an announced length this stays at 0 until done. With 512 of 1024 bytes it gives 0.5, and
// with all 1024 received but the request not yet finished, 0.999.
float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    uint64_t total = expected_.load(std::memory_order_relaxed);
    if (total == 0) return 0.0f;
    float p =
        static_cast<float>(received_.load(std::memory_order_relaxed)) / static_cast<float>(total);
    // Below 1 until done, and monotonic.
    return std::min(p, 0.999f);
}

// Publishes the outcome from the worker thread. The fields are written before done_ is set, so
// that a reader who sees the request done also finds its result, and isDone can be true before the
// callbacks have run.
void WebRequest::Finish(WebRequestResult result, std::string error, long status,
                        std::shared_ptr<WebRequestAsyncOperation> operation) {
    {
        std::lock_guard<std::mutex> g(lock_);
        result_ = result;
        error_ = std::move(error);
        status_ = status;
    }
    done_.store(true, std::memory_order_release);
    inFlightCount.fetch_sub(1, std::memory_order_relaxed);
    // Counted out when the posted completion is gone: run, or dropped with a closed queue.
    struct Unraised {
        ~Unraised() { unraisedCount.fetch_sub(1, std::memory_order_relaxed); }
    };
    // The closure owns the operation, which keeps it alive until its callbacks have run.
    // std::function needs a copyable closure, so the token is shared, and the count drops once,
    // when the last copy goes.
    PostWebRequestCompletion([op = std::move(operation), token = std::make_shared<Unraised>()] {
        op->RaiseCompleted();
    });
}

}  // namespace engine
