#include "bundles/DownloadBundleHelper.h"

#include <algorithm>
#include <exception>

#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetLogHelper.h"
#include "platform/engine/web_request.h"

namespace Tarqo {

namespace {

task::Task<void> Completed(const std::shared_ptr<engine::WebRequestAsyncOperation>& operation) {
    task::CompletionSource<void> done;
    operation->completed(
        [done](engine::WebRequestAsyncOperation&) mutable { done.TrySetResult(); });
    co_await done.GetTask();
}

void LogFailedAttempt(const std::string& why, const std::string& url) {
    AssetLogHelper::Log("下载Bundle失败 重试\n" + why + "\nURL：" + url);
}

}  // namespace

task::Task<std::optional<DownloadBundleHelper::Bytes>> DownloadBundleHelper::DownloadDataByUrl(
    std::string url, BodyCheck check) {
    const int attempts = std::max(1, AssetComponentConfig::ReDownLoadCount);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        std::optional<Bytes> body;
        try {
            body = co_await DownloadData(url, check);
        } catch (const std::exception& e) {
            LogFailedAttempt(e.what(), url);
        } catch (...) {
            LogFailedAttempt("unknown error", url);
        }
        if (body) co_return body;
    }
    AssetLogHelper::LogError("下载资源失败: " + url);
    co_return std::nullopt;
}

task::Task<std::optional<DownloadBundleHelper::Bytes>> DownloadBundleHelper::DownloadData(
    std::string url, BodyCheck check) {
    auto request = engine::WebRequest::Get(url);
    request->stallTimeout = std::max(0, StallTimeoutSeconds);
    auto operation = request->SendWebRequest();
    co_await Completed(operation);
    std::optional<Bytes> body;
    if (request->result() == engine::WebRequestResult::Success) {
        std::string why;
        if (!check || check(request->data(), why)) {
            body = request->data();
        } else {
            LogFailedAttempt(why, url);
        }
    } else {
        LogFailedAttempt(request->error(), url);
    }
    request->Dispose();
    co_return body;
}

}  // namespace Tarqo
