// HTTP(S) and file GETs of the update side with retries: the server's version file, manifests and
// bundle files. Main thread: the awaitables complete from the engine's request completion events.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/task/task.h"

namespace Tarqo {

class DownloadBundleHelper {
public:
    using Bytes = std::vector<uint8_t>;
    // Checks a received body and its CRC-32 (computed while it arrived); false makes the attempt
    // a failure (with `why` in its message).
    using BodyCheck = std::function<bool(const Bytes& body, uint32_t crc, std::string& why)>;
    // Bytes of the current attempt received so far: 0 when an attempt starts, then raised by the
    // transfer thread as bytes arrive.
    using ReceivedCounter = std::shared_ptr<std::atomic<uint64_t>>;

    // Most bytes a body may have when the caller names no bound (the version file, the
    // manifests): a server that sends more fails that attempt instead of filling memory.
    static inline uint64_t TextCeiling = uint64_t{256} << 20;

    // Milliseconds that making a connection may take before the attempt fails (a server whose
    // listen queue is full never answers the connect).
    static inline int ConnectTimeoutMs = 15000;
    // Frame-time seconds between a failed attempt and the next one, so that a server restarting
    // meanwhile is still reached.
    static inline float RetryPauseSeconds = 1.0f;
    // Raised on the main thread before each retry with a text for the player: what failed and
    // which attempt comes next ("no answer from 127.0.0.1:80, trying again (2/3)").
    static inline engine::Event<std::string> RetryNotice;
    // Attempts waiting out the pause before their retry (main thread), so that a caller that
    // watches for signs of life knows one is coming.
    static int WaitingRetries() { return waitingRetries_; }
    // For tests: forgets waits whose tasks a reset dropped.
    static void ResetForTests() { waitingRetries_ = 0; }

    // Seconds without any received byte after which a transfer counts as failed. 0 switches the
    // limit off.
    static inline int StallTimeoutSeconds = 30;

    // The body after up to AssetComponentConfig::ReDownLoadCount attempts (at least one), or
    // nullopt after logging "下载资源失败: " and the URL. A body refused by `check`, or one that
    // announces or sends more than `limit` bytes (0: TextCeiling), is a failed attempt like any
    // other. Never fails with an exception.
    // A first attempt already sent (Send), so that it can be lined up behind another transfer.
    struct Sent;
    // Sends the first attempt for `url` now, or, with `after`, the moment that transfer is done
    // (on the transfer thread: no gap between the transfers of a chain). `received` and `limit`
    // as for DownloadDataByUrl, which takes it as its first attempt.
    static std::shared_ptr<Sent> Send(std::string url, ReceivedCounter received, uint64_t limit,
                                      const std::shared_ptr<Sent>& after = nullptr);
    // Aborts a sent attempt nobody will take (its chain ended).
    static void Drop(const std::shared_ptr<Sent>& sent);

    static task::Task<std::optional<Bytes>> DownloadDataByUrl(
        std::string url, BodyCheck check = nullptr, ReceivedCounter received = nullptr,
        uint64_t limit = 0, std::shared_ptr<Sent> first = nullptr);

private:
    static inline int waitingRetries_ = 0;
    // One attempt: the body, or nullopt after the information message of a failed attempt.
    static task::Task<std::optional<Bytes>> DownloadData(std::string url, BodyCheck check,
                                                         ReceivedCounter received, uint64_t limit,
                                                         std::string& failure,
                                                         std::shared_ptr<Sent> sent);
};

}  // namespace Tarqo
