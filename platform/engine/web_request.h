// Engine web requests: GET of http, https and file addresses (a plain absolute path, such as one
// inside the shipped-assets folder, reads that file). Transfers run on one worker thread over
// libcurl's multi interface; the done flag and progress can be polled from any thread, and the
// completion event is raised on the main thread, inside the frame, through the engine's
// main-thread queue. TLS certificate and host-name verification are always on.
//
// Ownership: requests and operations are shared; the worker keeps a request alive while it is in
// flight, so dropping every reference early only wastes the transfer. Dispose aborts it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class WebRequestResult : int {
    InProgress = 0,
    Success = 1,
    ConnectionError = 2,     // no answer: refused, unreachable, timed out, missing file, aborted
    ProtocolError = 3,       // the server answered with an HTTP status of 400 or above
    DataProcessingError = 4  // the body could not be handled (the response body refused it)
};

// Receives the body. ReceiveData and Complete run on the worker thread, before the done flag is
// set; readers on other threads read only after isDone(). Subclass for other destinations.
class ResponseBody {
public:
    virtual ~ResponseBody() = default;
    // Announced body length when the server gives one; false aborts the transfer with
    // DataProcessingError before the body comes (a length the receiver will not take).
    [[nodiscard]] virtual bool ReceiveContentLength(uint64_t length) {
        (void)length;
        return true;
    }
    // False aborts the transfer with DataProcessingError.
    [[nodiscard]] virtual bool ReceiveData(const uint8_t* data, size_t size) = 0;
    // End of a transfer that reached the server; false turns the outcome into DataProcessingError.
    [[nodiscard]] virtual bool Complete() { return true; }
    // The body received so far, as bytes and as UTF-8 text (a leading byte-order mark dropped).
    virtual const std::vector<uint8_t>& data() const = 0;
    std::string text() const;
};

// Keeps the whole body in memory.
class BufferedResponseBody final : public ResponseBody {
public:
    [[nodiscard]] bool ReceiveContentLength(uint64_t length) override;
    [[nodiscard]] bool ReceiveData(const uint8_t* data, size_t size) override;
    const std::vector<uint8_t>& data() const override { return data_; }

private:
    std::vector<uint8_t> data_;
};

class WebRequest;

// The running send of one request.
class WebRequestAsyncOperation {
public:
    bool isDone() const;
    // 0..1; 1 once done.
    float progress() const;
    // Adds a completion callback, run on the main thread. Added after the event was raised, it
    // runs at once.
    void completed(std::function<void(WebRequestAsyncOperation&)> callback);
    const std::shared_ptr<WebRequest>& webRequest() const { return request_; }

private:
    friend class WebRequest;
    explicit WebRequestAsyncOperation(std::shared_ptr<WebRequest> request)
        : request_(std::move(request)) {}
    void RaiseCompleted();  // main thread
    std::shared_ptr<WebRequest> request_;
    std::vector<std::function<void(WebRequestAsyncOperation&)>> callbacks_;
    bool raised_ = false;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    struct Private;  // construction goes through Get
    WebRequest(const Private&, std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    static std::shared_ptr<WebRequest> Get(std::string url);
    // The file address of a local path: "file://" and the path made absolute against the current
    // folder and normalised. Every file address of a local file is built here.
    static std::string FileUrl(const std::string& path);

    const std::string& url() const { return url_; }
    // Whole-request time limit in seconds; 0 (the default) is no limit. Set before sending.
    int timeout = 0;
    // Redirects followed (http and https only). Set before sending.
    int redirectLimit = 16;
    // Seconds of the installed clock without a received body byte after which the transfer fails
    // (ConnectionError); 0 (the default) is no limit. Set before sending.
    int stallTimeout = 0;
    // Milliseconds that making the connection may take; 0: the transfer library's own limit.
    int connectTimeoutMs = 0;
    // PEM file of the certificates to trust for https instead of the system's store (a private
    // content server's CA). Verification of the chain and the host name stays on either way.
    std::string caFile;
    // Replaces the body handler; before sending only.
    void responseBody(std::shared_ptr<ResponseBody> handler);
    const std::shared_ptr<ResponseBody>& responseBody() const { return handler_; }

    // Signs of life of the network in the whole process, for a caller that waits on it: requests
    // sent and not yet done, and the body bytes received by all requests so far. Any thread.
    static int InFlightCount();
    // Requests sent whose completion has not yet been raised on the main thread: none, with
    // the main-thread queue empty, means no completion is still to come. Any thread.
    static int UnraisedCount();
    static uint64_t TotalReceivedBytes();

    // Starts the transfer once; a second call returns the same operation.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
    // Sends it to start the moment `before` (already sent) is done, on the transfer thread, so
    // that a chain of transfers has no gap while its caller sees each completion in turn. A
    // request whose predecessor is done already starts at once.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequestAfter(
        const std::shared_ptr<WebRequest>& before);
    // Aborts a transfer in flight (outcome ConnectionError, "Request aborted"). Safe to repeat.
    void Abort();
    void Dispose() { Abort(); }

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // The outcome: InProgress until done.
    WebRequestResult result() const;
    // Error text of an unsuccessful outcome, empty on success.
    std::string error() const;
    // HTTP status (0 for file addresses and for transfers that got no answer).
    long responseCode() const;
    float downloadProgress() const;
    uint64_t downloadedBytes() const { return received_.load(std::memory_order_relaxed); }

    // Main-thread shortcuts over the handler, valid once done.
    std::string text() const { return handler_->text(); }
    const std::vector<uint8_t>& data() const { return handler_->data(); }

private:
    friend class WebRequestWorker;
    friend class WebRequestAsyncOperation;
    // Worker thread: stores the outcome, sets the done flag and posts the completion event.
    void Finish(WebRequestResult result, std::string error, long status,
                std::shared_ptr<WebRequestAsyncOperation> operation);

    std::string url_;
    std::shared_ptr<ResponseBody> handler_;
    // The operation is owned by its holders and, while in flight, by the worker; the request
    // only remembers it (no ownership cycle).
    std::weak_ptr<WebRequestAsyncOperation> operation_;
    bool sent_ = false;
    std::shared_ptr<WebRequest> after_;  // the predecessor; the transfer thread lets go of it
    std::atomic<bool> done_{false};
    std::atomic<bool> abortRequested_{false};
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> expected_{0};
    mutable std::mutex lock_;  // guards the outcome fields below
    WebRequestResult result_ = WebRequestResult::InProgress;
    std::string error_;
    long status_ = 0;
};

}  // namespace engine
