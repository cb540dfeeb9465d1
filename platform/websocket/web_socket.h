// A WebSocket client (ws and wss) for one server URL: connect, close, send and asynchronous send
// with completion, request headers, and the open, error, close and message events.
//
// Threads: each client runs one I/O thread of its own for its whole life; every event handler
// and every completion callback runs there, one at a time. The other members may be called from
// any thread. The blocking calls (Connect, Close, Send) wait for their result when called from
// another thread; called from the client's own thread (inside a handler) they start the work and
// return at once.
//
// Ownership: the client owns its connection; a client can connect again after a close. Destroying
// it aborts the connection without raising further events and joins its thread (bounded by
// Options::closeTimeout); a handler already running finishes first.
// wss verifies the server's certificate chain and host name.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace websocket {

enum class ReadyState : int { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

struct MessageEventArgs {
    std::string Data;  // the message's payload (text or bytes)
    bool IsText = true;
    bool IsBinary() const { return !IsText; }
};

struct ErrorEventArgs {
    std::string Message;  // names the stage that failed ("connect: Connection refused")
};

struct CloseEventArgs {
    uint16_t Code = 1005;  // the peer's close code; 1006 when the connection was lost
    std::string Reason;
    bool WasClean = false;  // ended by a close handshake
};

struct Options {
    std::chrono::milliseconds connectTimeout{10'000};  // each of resolve, TCP, TLS, upgrade
    std::chrono::milliseconds closeTimeout{5'000};     // close handshake, and joining on destroy
    std::string caFile;  // wss: a PEM file of further trusted certificates (tests, private CAs)
    size_t maxMessageSize = 16 * 1024 * 1024;  // larger incoming messages fail the connection
};

class WebSocket {
public:
    // url: "ws://host[:port][/path][?query]" or "wss://...", used unchanged for the upgrade.
    // Throws runtime::ManagedError (System.ArgumentException) for any other form.
    explicit WebSocket(std::string url, Options options = {});
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Handlers; set them before Connect (a later set applies to events raised after it).
    void OnOpen(std::function<void()> handler);
    void OnError(std::function<void(const ErrorEventArgs&)> handler);
    void OnClose(std::function<void(const CloseEventArgs&)> handler);
    void OnMessage(std::function<void(const MessageEventArgs&)> handler);

    // Adds or replaces a request header of the upgrade request, used from the next Connect on.
    // Throws runtime::ManagedError (System.ArgumentException) for a name or value that could
    // break the request (empty name, separators, line breaks).
    void SetHeader(const std::string& name, const std::string& value);

    // Opens the connection: resolve, TCP, TLS for wss, upgrade. Returns true when open. A failure
    // raises the error event; the open event is raised on success. Nothing happens while the
    // client is already open or connecting.
    bool Connect();
    // Closes with a close handshake (normal closure); the close event follows. Waits up to
    // closeTimeout, then drops the connection.
    void Close();

    // Sends one text message. Returns true once it is written; false (with an error event) when
    // the connection is not open or the write fails.
    bool Send(std::string text);
    // Queues one text message; completed(success) runs on the client's thread when it is written
    // or has failed. Messages are written in the order they are queued.
    void SendAsync(std::string text, std::function<void(bool)> completed);

    ReadyState readyState() const;
    bool IsConnected() const { return readyState() == ReadyState::Open; }
    const std::string& url() const { return url_; }

    struct Shared;  // state shared with the connection sessions (web_socket.cpp)

private:
    std::string url_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace websocket
