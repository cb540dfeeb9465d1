#include "bundles/DownloadBundleHelper.h"

#include <algorithm>
#include <exception>

#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetLogHelper.h"
#include "bundles/Crc32.h"
#include "bundles/TimeAwaitHelper.h"
#include "platform/engine/web_request.h"

namespace Tarqo {

namespace {

// Keeps the body and its CRC-32, computed on the transfer thread as the bytes arrive, so the main
// thread neither copies nor rescans it.
class CrcBodyHandler final : public engine::ResponseBody {
public:
    CrcBodyHandler(DownloadBundleHelper::ReceivedCounter received, uint64_t limit)
        : received_(std::move(received)), limit_(limit) {}
    bool ReceiveContentLength(uint64_t length) override {
        if (length > limit_) {
            refusal_ = "announced " + std::to_string(length) + " bytes, more than the " +
                       std::to_string(limit_) + " expected";
            return false;
        }
        // What the peer announces is reserved only up to a few MiB; beyond, the body grows as
        // its bytes really come.
        data_.reserve(static_cast<size_t>(std::min<uint64_t>(length, kReserveCap)));
        return true;
    }
    bool ReceiveData(const uint8_t* bytes, size_t size) override {
        if (size > limit_ - data_.size()) {
            refusal_ = "sent more than the " + std::to_string(limit_) + " bytes expected";
            return false;
        }
        data_.insert(data_.end(), bytes, bytes + size);
        crc_ = Crc32Update(crc_, bytes, size);
        if (received_) received_->fetch_add(size, std::memory_order_relaxed);
        return true;
    }
    const std::vector<uint8_t>& data() const override { return data_; }
    uint32_t crc() const { return crc_; }
    // Why the body was refused; empty when it was not.
    const std::string& refusal() const { return refusal_; }
    std::vector<uint8_t> Take() { return std::move(data_); }

private:
    static constexpr uint64_t kReserveCap = uint64_t{8} << 20;
    std::vector<uint8_t> data_;
    uint32_t crc_ = 0xFFFFFFFFu;
    DownloadBundleHelper::ReceivedCounter received_;
    uint64_t limit_;
    std::string refusal_;
};

}  // namespace

struct DownloadBundleHelper::Sent {
    std::shared_ptr<engine::WebRequest> request;
    std::shared_ptr<CrcBodyHandler> body;
    std::shared_ptr<engine::WebRequestAsyncOperation> operation;
};

std::shared_ptr<DownloadBundleHelper::Sent> DownloadBundleHelper::Send(
    std::string url, ReceivedCounter received, uint64_t limit, const std::shared_ptr<Sent>& after) {
    if (limit == 0) limit = TextCeiling;
    auto sent = std::make_shared<Sent>();
    sent->request = engine::WebRequest::Get(std::move(url));
    sent->body = std::make_shared<CrcBodyHandler>(std::move(received), limit);
    sent->request->responseBody(sent->body);
    sent->request->stallTimeout = std::max(0, StallTimeoutSeconds);
    sent->request->connectTimeoutMs = std::max(0, ConnectTimeoutMs);
    sent->operation = after ? sent->request->SendWebRequestAfter(after->request)
                            : sent->request->SendWebRequest();
    return sent;
}

void DownloadBundleHelper::Drop(const std::shared_ptr<Sent>& sent) {
    if (sent) sent->request->Abort();
}

namespace {

task::Task<void> Completed(const std::shared_ptr<engine::WebRequestAsyncOperation>& operation) {
    task::CompletionSource<void> done;
    operation->completed(
        [done](engine::WebRequestAsyncOperation&) mutable { done.TrySetResult(); });
    co_await done.GetTask();
}

// "host:port" of a web address (the address itself when it has no host part).
std::string HostOf(const std::string& url) {
    std::size_t start = url.find("://");
    if (start == std::string::npos) return url;
    start += 3;
    std::size_t end = url.find('/', start);
    std::string host =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return host.empty() ? url : host;
}

void LogFailedAttempt(const std::string& why, const std::string& url) {
    AssetLogHelper::Log("下载Bundle失败 重试\n" + why + "\nURL：" + url);
}

}  // namespace

task::Task<std::optional<DownloadBundleHelper::Bytes>> DownloadBundleHelper::DownloadDataByUrl(
    std::string url, BodyCheck check, ReceivedCounter received, uint64_t limit,
    std::shared_ptr<Sent> first) {
    if (limit == 0) limit = TextCeiling;
    const int attempts = std::max(1, AssetComponentConfig::ReDownLoadCount);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        std::optional<Bytes> body;
        std::string failure;
        try {
            // A first attempt sent ahead may have its bytes already.
            if (received && !first) received->store(0, std::memory_order_relaxed);
            body = co_await DownloadData(url, check, received, limit, failure, std::move(first));
            first = nullptr;
        } catch (const std::exception& e) {
            LogFailedAttempt(e.what(), url);
            failure = e.what();
        } catch (...) {
            LogFailedAttempt("unknown error", url);
            failure = "unknown error";
        }
        if (body) co_return body;
        if (attempt == attempts) break;
        RetryNotice.InvokeGuarded(failure + ", trying again (" + std::to_string(attempt + 1) + "/" +
                                  std::to_string(attempts) + ")");
        ++waitingRetries_;
        co_await TimeAwaitHelper::AwaitTime(RetryPauseSeconds);
        --waitingRetries_;
    }
    AssetLogHelper::LogError("下载资源失败: " + url);
    co_return std::nullopt;
}

task::Task<std::optional<DownloadBundleHelper::Bytes>> DownloadBundleHelper::DownloadData(
    std::string url, BodyCheck check, ReceivedCounter received, uint64_t limit,
    std::string& failure, std::shared_ptr<Sent> sent) {
    if (!sent) sent = Send(url, std::move(received), limit);
    const auto request = sent->request;
    const auto body = sent->body;
    co_await Completed(sent->operation);
    std::optional<Bytes> result;
    if (request->result() == engine::WebRequestResult::Success) {
        std::string why;
        if (!check || check(body->data(), body->crc(), why)) {
            result = body->Take();
        } else {
            LogFailedAttempt(why, url);
            failure = "a wrong file from " + url + " (" + why + ")";
        }
    } else {
        const std::string why = body->refusal().empty() ? request->error() : body->refusal();
        LogFailedAttempt(why, url);
        const bool unanswered =
            request->result() == engine::WebRequestResult::ConnectionError && body->data().empty();
        if (url.starts_with("file://")) {
            failure = "cannot read " + url + " (" + why + ")";
        } else if (unanswered) {
            failure = "no answer from " + HostOf(url) + " (" + why + ")";
        } else {
            failure = "the download of " + url + " failed (" + why + ")";
        }
    }
    request->Dispose();
    co_return result;
}

}  // namespace Tarqo
