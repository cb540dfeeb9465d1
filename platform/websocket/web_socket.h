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
// Each opening is a connection with an id of its own (1, 2, ...), so that a caller can act on the
// connection it means and not on the one that replaced it.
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
    bool WasClean = false;    // ended by a close handshake
    uint64_t Connection = 0;  // the id of the connection that closed
};

struct Options {
    std::chrono::milliseconds connectTimeout{10'000};  // each of resolve, TCP, TLS, upgrade
    std::chrono::milliseconds closeTimeout{5'000};     // close handshake, and joining on destroy
    // Longest time one message may take to be written; a peer that takes no more bytes for that
    // long ends the connection ("write: timed out").
    std::chrono::milliseconds writeTimeout{30'000};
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
    [[nodiscard]] bool Connect();
    // Closes with a close handshake (normal closure); the close event follows. Messages queued
    // before are written first. Waits up to closeTimeout, then drops the connection.
    void Close();
    // The same without waiting; connection: only that one (nothing when it is no longer the
    // current one), 0 for the current one.
    void CloseAsync(uint64_t connection = 0);
    // Closes for good without waiting: the current connection is closed (an opening is aborted)
    // and every later Connect fails at once. Close or destruction then waits for the handshake.
    void Shutdown();

    // Sends one text message. Returns true once it is written; false (with an error event) when
    // the connection is not open, the write fails, or it is not written within wait (at most
    // writeTimeout when not given). A message that has not begun by then is withdrawn and never
    // sent; one being written ends the connection, as a message cut short cannot be taken back.
    [[nodiscard]] bool Send(std::string text);
    [[nodiscard]] bool Send(std::string text, std::chrono::milliseconds wait);
    // Queues one text message; completed(success) runs on the client's thread when it is written
    // or has failed. Messages are written in the order they are queued.
    void SendAsync(std::string text, std::function<void(bool)> completed);

    ReadyState readyState() const;
    bool IsConnected() const { return readyState() == ReadyState::Open; }
    // The id of the current (or last) connection, 0 before the first Connect. Inside the open
    // handler it is the connection that has just opened.
    uint64_t connection() const;
    const std::string& url() const { return url_; }

    struct Shared;  // state shared with the connection sessions (web_socket.cpp)

private:
    std::string url_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace websocket
