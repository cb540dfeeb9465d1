// The client over Boost.Beast: one session object per connection attempt, owned by shared_ptr and
// run on one strand; each stage a named handler that checks its error first and names the stage
// when it fails; one read loop; a write queue with one write in flight; a timeout per phase.
#include "platform/websocket/web_socket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/runtime/exception.h"

namespace websocket {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// The pieces of a parsed URL, filled once by ParseUrl in the WebSocket constructor and read by
// every later session. The host for name lookup and the authority for the Host header are kept
// apart because brackets and an explicit port belong only in the latter.
struct Endpoint {
    bool tls = false;
    std::string host;        // without brackets
    std::string port;        // decimal
    std::string hostHeader;  // the authority as written
    std::string target;      // path and query, "/" at least
};

[[noreturn]] void BadUrl(const std::string& url, const char* why) {
    runtime::Throw("System.ArgumentException", "Invalid WebSocket URL \"" + url + "\": " + why);
}

Endpoint ParseUrl(const std::string& url) {
    // The target and authority go into the HTTP request, where a space or line break would end the
    // field early. The unsigned type matters: with a signed char, bytes from 0x80 up would be
    // negative and fail the first comparison.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) BadUrl(url, "it contains spaces or control characters");
    }
    Endpoint e;
    std::string_view rest = url;
    // Compares without regard to ASCII case by lowering only the URL's side, so the prefix passed
    // in has to be lower case.
    auto startsWith = [&](std::string_view prefix) {
        if (rest.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = rest[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    if (startsWith("wss://")) {
        e.tls = true;
        rest.remove_prefix(6);
    } else if (startsWith("ws://")) {
        rest.remove_prefix(5);
    } else {
        BadUrl(url, "the scheme is not ws or wss");
    }
    // With no delimiter, end is npos: substr then takes the whole rest as the authority and the
    // target starts out empty.
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view target = end == std::string_view::npos ? "" : rest.substr(end);
    // A fragment is not sent to a server, so it is cut here, whether it follows the authority
    // directly or comes after a path or query.
    if (!target.empty() && target[0] == '#') target = "";
    if (const size_t hash = target.find('#'); hash != std::string_view::npos) {
        target = target.substr(0, hash);
    }
    if (authority.find('@') != std::string_view::npos) BadUrl(url, "user information is not used");
    std::string_view host = authority;
    std::string_view port;
    // The bracketed form is handled first because the colons inside an IPv6 address would
    // otherwise be taken for the port separator.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) BadUrl(url, "an IPv6 address lacks its ']'");
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') BadUrl(url, "text follows the IPv6 address");
            port = after.substr(1);
        }
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) BadUrl(url, "the host is empty");
    if (port.empty()) {
        e.port = e.tls ? "443" : "80";
    } else {
        // At most five digits means at most 99999, so stoi below cannot overflow or throw; the
        // range check then rejects 0 and 65536 to 99999.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) {
            BadUrl(url, "the port is not a number");
        }
        const int p = std::stoi(std::string(port));
        if (p < 1 || p > 65535) BadUrl(url, "the port is out of range");
        // Written back from the number, which drops leading zeros: "00080" becomes "80".
        e.port = std::to_string(p);
    }
    e.host = std::string(host);
    e.hostHeader = std::string(authority);
    // An HTTP request target has to begin with a slash, so a bare query such as "?x=1" becomes
    // "/?x=1".
    e.target =
        target.empty() ? "/" : (target[0] == '?' ? "/" + std::string(target) : std::string(target));
    return e;
}

// Parses without any lookup; an error simply means the host is a name. OnConnect uses this because
// TLS server names are not meant to carry IP addresses.
bool IsIpLiteral(const std::string& host) {
    error_code ec;
    net::ip::make_address(host, ec);
    return !ec;
}

// One set of user callbacks. A set published in Shared::handlers is not modified again;
// EditHandlers replaces it with an edited copy.
struct Handlers {
    std::function<void()> open;
    std::function<void(const ErrorEventArgs&)> error;
    std::function<void(const CloseEventArgs&)> close;
    std::function<void(const MessageEventArgs&)> message;
};

// A handler that throws must not end the I/O thread; its failure goes to the engine console.
template <typename F, typename... A>
void CallHandler(const F& f, const A&... args) {
    // Calling an empty std::function throws, so without this test each event nobody subscribed to
    // would be logged as a failure.
    if (!f) return;
    try {
        f(args...);
    } catch (...) {
        engine::Debug::LogException(runtime::FromCurrentException());
    }
}

// Tells the echoes of an ended connection from real write failures: operations cancelled when the
// socket was dropped, and writes that find the close handshake done.
bool IsAbort(const error_code& ec) {
    return ec == net::error::operation_aborted || ec == beast::websocket::error::closed;
}

// Where a waited-for message stands; the waiter and the write race for it.
enum : int { kQueued = 0, kWriting = 1, kWithdrawn = 2 };
using Ticket = std::shared_ptr<std::atomic<int>>;

}  // namespace

// The face of a session that does not depend on the stream type, so WebSocket can hold a plain or
// a TLS session in the same pointer. Session implements the calls by handing work to its strand,
// which lets other threads make them; state and the two shared futures are what those threads read
// back.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
public:
    explicit SessionBase(uint64_t id_) : id(id_) {}
    virtual ~SessionBase() = default;
    virtual void Start() = 0;
    virtual void Send(std::string text, std::function<void(bool)> done, Ticket ticket) = 0;
    virtual void Close() = 0;
    virtual void Abort() = 0;
    // Ends the connection because a message could not be written in time.
    virtual void FailWrite() = 0;

    const uint64_t id;
    std::atomic<ReadyState> state{ReadyState::Connecting};
    // Fulfilled once per session: true from OnHandshake, or false from Finish if the connection
    // never opened. A second set_value would throw, which is why Finish looks at openedFlag_.
    std::promise<bool> opened;
    std::shared_future<bool> openedResult = opened.get_future().share();
    // Fulfilled as the last act of Finish, so whoever waits for it resumes after the close handler
    // has returned.
    std::promise<void> finished;
    std::shared_future<void> finishedResult = finished.get_future().share();
};

// State shared by the WebSocket object and its I/O thread, each holding a shared_ptr. The
// endpoint, options and TLS context are written before the thread starts and only read afterwards,
// so they need no lock.
struct WebSocket::Shared {
    Endpoint endpoint;
    Options options;
    std::optional<ssl::context> tls;

    std::mutex lock;  // guards what follows up to the I/O context
    std::shared_ptr<const Handlers> handlers = std::make_shared<Handlers>();
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<SessionBase> session;
    // Incremented before use, so the first connection is 1. That leaves 0 free to mean no
    // connection in connection() and whichever is current in CloseAsync.
    uint64_t lastId = 0;
    // Once set it stays set, and Connect then refuses to start a session.
    bool shutDown = false;

    std::thread thread;
    std::thread::id threadId;
    // Declared last: destroyed first, together with any handler still queued in it.
    net::io_context ioc{1};
    // Keeps the context from running out of work between connections; that would stop it and end
    // Run. The WebSocket destructor releases the guard.
    net::executor_work_guard<net::io_context::executor_type> work = net::make_work_guard(ioc);

    bool OnOwnThread() const { return std::this_thread::get_id() == threadId; }

    // Runs the handlers until the context stops. After each handler the thread keeps polling a
    // short while before it sleeps: a frame sent by the game and the answer the server makes at
    // once then find it awake instead of waiting for it to be woken.
    void Run() {
        constexpr auto kStayAwake = std::chrono::microseconds(300);
        auto last = std::chrono::steady_clock::now();
        while (!ioc.stopped()) {
            if (ioc.poll_one() > 0) {
                last = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - last >= kStayAwake) {
                // Returning from here normally means one handler has run, so the 300 microsecond
                // window starts again from that point.
                ioc.run_one();  // sleeps until the next handler, or returns once stopped
                last = std::chrono::steady_clock::now();
            }
        }
    }

    // Takes the lock only to copy the pointer. The callback then runs unlocked and may itself call
    // OnMessage or Close without deadlock, while the snapshot keeps the running function alive
    // even if it is replaced meanwhile.
    std::shared_ptr<const Handlers> Snapshot() {
        std::lock_guard<std::mutex> hold(lock);
        return handlers;
    }
    template <typename Edit>
    void EditHandlers(Edit edit) {
        // Copying and publishing under one lock keeps two threads that set different handlers from
        // losing each other's change. The edit runs with the lock held, so it must not call
        // anything that takes the lock again.
        std::lock_guard<std::mutex> hold(lock);
        auto copy = std::make_shared<Handlers>(*handlers);
        edit(*copy);
        handlers = std::move(copy);
    }
    std::shared_ptr<SessionBase> Current() {
        std::lock_guard<std::mutex> hold(lock);
        return session;
    }

    void RaiseOpen() { CallHandler(Snapshot()->open); }
    void RaiseError(std::string message) {
        CallHandler(Snapshot()->error, ErrorEventArgs{std::move(message)});
    }
    void RaiseClose(const CloseEventArgs& args) { CallHandler(Snapshot()->close, args); }
    void RaiseMessage(const MessageEventArgs& args) { CallHandler(Snapshot()->message, args); }
};

namespace {

// One connection attempt and the connection that may follow. Control passes through DoResolve,
// OnResolve, OnConnect, the TLS handshake if any, DoUpgrade and OnHandshake, then loops between
// DoRead and OnRead, while DoWrite and OnWrite empty the queue beside it. Every ending goes
// through Finish. After construction the private state is touched only on the strand, so it has no
// lock.
template <bool Tls>
class Session final : public SessionBase {
    using Strand = net::strand<net::io_context::executor_type>;
    using Stream =
        std::conditional_t<Tls, beast::websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                           beast::websocket::stream<beast::tcp_stream>>;

    struct Outgoing {
        std::string text;
        std::function<void(bool)> done;
        Ticket ticket;  // set when a caller waits for it with a bound
    };

public:
    // The headers are a copy taken at Connect, so a later SetHeader affects only the next
    // connection. MakeStream uses shared_ and strand_, which therefore have to be declared before
    // ws_.
    Session(WebSocket::Shared& shared, uint64_t connection,
            std::vector<std::pair<std::string, std::string>> headers)
        : SessionBase(connection),
          shared_(shared),
          strand_(net::make_strand(shared.ioc)),
          resolver_(strand_),
          timer_(strand_),
          writeTimer_(strand_),
          ws_(MakeStream()),
          headers_(std::move(headers)) {}

    // Separate from the constructor because Self needs a shared_ptr that already owns the session.
    void Start() override {
        net::dispatch(strand_, [self = Self()] { self->DoResolve(); });
    }

    // Posting rather than running at once keeps messages from one thread in call order, and puts a
    // Close made after them behind them. It also means done is not called from inside this
    // function.
    void Send(std::string text, std::function<void(bool)> done, Ticket ticket) override {
        net::post(strand_, [self = Self(), o = Outgoing{std::move(text), std::move(done),
                                                        std::move(ticket)}]() mutable {
            self->Queue(std::move(o));
        });
    }

    void Close() override {
        net::post(strand_, [self = Self()] { self->DoClose(); });
    }

    void Abort() override {
        net::post(strand_, [self = Self()] { self->DoAbort(); });
    }

    void FailWrite() override {
        net::post(strand_, [self = Self()] {
            // The session may have ended between the post and this moment; its events have then
            // been raised already.
            if (self->finished_) return;
            self->RaiseErrorOnce("write: timed out");
            self->Lose();
        });
    }

private:
    // Each pending handler holds the pointer made here, so the session lives as long as an
    // operation that may still call into it. The cast is needed because shared_from_this yields
    // the base type.
    std::shared_ptr<Session> Self() {
        return std::static_pointer_cast<Session>(shared_from_this());
    }

    Stream MakeStream() {
        if constexpr (Tls) {
            // The context exists whenever this branch runs: the constructor creates it for a wss
            // URL, and Connect picks the TLS session by the same flag.
            return Stream(strand_, *shared_.tls);
        } else {
            return Stream(strand_);
        }
    }

    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(ws_); }

    // Stage 1: resolve, bounded by a timer (the resolver has no deadline of its own).
    void DoResolve() {
        timer_.expires_after(shared_.options.connectTimeout);
        timer_.async_wait([self = Self()](error_code ec) {
            // A cancelled wait arrives with an error and is ignored. On real expiry the flag is
            // set first, because the cancelled resolve reports only operation_aborted and
            // OnResolve needs to know it was a timeout.
            if (!ec) {
                self->timedOut_ = true;
                self->resolver_.cancel();
            }
        });
        resolver_.async_resolve(
            shared_.endpoint.host, shared_.endpoint.port,
            [self = Self()](error_code ec, tcp::resolver::results_type results) {
                self->OnResolve(ec, std::move(results));
            });
    }

    void OnResolve(error_code ec, tcp::resolver::results_type results) {
        timer_.cancel();
        if (ec) return Fail("resolve", timedOut_ ? error_code(beast::error::timeout) : ec);
        // An abort can come when the result is already queued and can no longer be cancelled;
        // without this test the session would go on to connect.
        if (aborted_) return Fail("resolve", net::error::operation_aborted);
        // The limit is renewed for each stage, not shared among them. With a connectTimeout of 5
        // seconds, a wss attempt can take up to 20: resolve, connect, TLS handshake and upgrade.
        Lowest().expires_after(shared_.options.connectTimeout);
        Lowest().async_connect(
            results, [self = Self()](error_code e, const tcp::endpoint&) { self->OnConnect(e); });
    }

    void OnConnect(error_code ec) {
        if (ec) return Fail("connect", ec);
        if constexpr (Tls) {
            auto& tlsStream = ws_.next_layer();
            const std::string& host = shared_.endpoint.host;
            // Server name for virtual hosting (what SSL_set_tlsext_host_name expands to).
            if (!IsIpLiteral(host) &&
                !SSL_ctrl(tlsStream.native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME,
                          TLSEXT_NAMETYPE_host_name, const_cast<char*>(host.c_str()))) {
                return Fail("tls handshake", error_code(static_cast<int>(::ERR_get_error()),
                                                        net::error::get_ssl_category()));
            }
            // Checks the certificate chain and also that the certificate was issued for this host.
            // Both must be set before the handshake starts, since that is when they are applied.
            tlsStream.set_verify_mode(ssl::verify_peer);
            tlsStream.set_verify_callback(ssl::host_name_verification(host));
            Lowest().expires_after(shared_.options.connectTimeout);
            tlsStream.async_handshake(ssl::stream_base::client,
                                      [self = Self()](error_code e) { self->OnTlsHandshake(e); });
        } else {
            DoUpgrade();
        }
    }

    void OnTlsHandshake(error_code ec) {
        if (ec) return Fail("tls handshake", ec);
        DoUpgrade();
    }

    // Stage 3: the HTTP upgrade; from here on the websocket stream keeps the deadlines.
    void DoUpgrade() {
        // Without this the deadline set for the previous stage would stay armed on the TCP stream
        // and cut the connection later.
        Lowest().expires_never();
        beast::websocket::stream_base::timeout t{};
        t.handshake_timeout = shared_.options.connectTimeout;
        t.idle_timeout = beast::websocket::stream_base::none();
        t.keep_alive_pings = false;
        ws_.set_option(t);
        // The decorator has its own copy of the headers and runs when the request is built. The
        // user agent is set first, and set replaces a field of the same name, so a caller's
        // User-Agent header wins.
        ws_.set_option(beast::websocket::stream_base::decorator(
            [headers = headers_](beast::websocket::request_type& req) {
                req.set(beast::http::field::user_agent, "Quarn");
                for (const auto& [name, value] : headers) req.set(name, value);
            }));
        // A longer incoming message fails the read, which OnRead turns into an error and a close
        // with code 1006.
        ws_.read_message_max(shared_.options.maxMessageSize);
        ws_.auto_fragment(false);
        // The Host header gets the authority as written, with its brackets and port, not the bare
        // name used for the lookup.
        ws_.async_handshake(shared_.endpoint.hostHeader, shared_.endpoint.target,
                            [self = Self()](error_code ec) { self->OnHandshake(ec); });
    }

    void OnHandshake(error_code ec) {
        if (ec) return Fail("upgrade", ec);
        if (aborted_) return Fail("upgrade", net::error::operation_aborted);
        beast::websocket::stream_base::timeout t{};
        t.handshake_timeout = shared_.options.closeTimeout;  // bounds the close handshake
        t.idle_timeout = beast::websocket::stream_base::none();
        t.keep_alive_pings = false;
        ws_.set_option(t);
        ws_.text(true);
        // The flag and state come before the promise, so a thread released from Connect already
        // sees Open. Reading starts only after the open handler returns, so no message event can
        // precede it.
        openedFlag_ = true;
        state = ReadyState::Open;
        opened.set_value(true);
        shared_.RaiseOpen();
        DoRead();
    }

    // One read is outstanding at a time. OnRead starts the next after the message handler returns,
    // which keeps messages in order but makes a slow handler hold back those behind it.
    void DoRead() {
        ws_.async_read(buffer_, [self = Self()](error_code ec, size_t n) { self->OnRead(ec, n); });
    }

    void OnRead(error_code ec, size_t n) {
        if (ec) {
            CloseEventArgs args;
            // The peer closed with a proper handshake. A close frame that carries no code is
            // reported as 1005, the protocol's value for that case; one with 1001 is reported as
            // 1001.
            if (ec == beast::websocket::error::closed) {
                args.Code = ws_.reason().code == beast::websocket::close_code::none
                                ? uint16_t{1005}
                                : static_cast<uint16_t>(ws_.reason().code);
                args.Reason = std::string(ws_.reason().reason.c_str());
                args.WasClean = true;
            } else if (closing_ && !aborted_ && ec == net::error::operation_aborted) {
                return;  // our close handshake is under way; its handler finishes the session
            } else {
                args.Code = 1006;
                // A read cut short by our own abort is expected, so it produces the close event
                // without an error event.
                if (!(ec == net::error::operation_aborted && aborted_)) {
                    RaiseErrorOnce("read: " + ec.message());
                }
            }
            return Finish(args);
        }
        // The data is copied out before consume releases it, so the buffer is empty again for the
        // next message and the handler sees a string of its own.
        MessageEventArgs args{beast::buffers_to_string(buffer_.data()), ws_.got_text()};
        buffer_.consume(n);
        shared_.RaiseMessage(args);
        DoRead();
    }

    void Queue(Outgoing o) {
        // Checked again here because the caller tested the state on another thread, and the
        // connection may have begun to close before this ran on the strand.
        if (state != ReadyState::Open || closing_) {
            RaiseErrorOnce("send: the connection is not open");
            if (o.done) CallHandler(o.done, false);
            return;
        }
        queue_.push_back(std::move(o));
        // With a write in flight, OnWrite picks up the new message; starting a second write here
        // would break the stream's rule of one at a time.
        if (!writing_) DoWrite();
    }

    // Writes the next message that is still wanted, or starts a close that waited for the queue.
    void DoWrite() {
        // Stops at the first message without a ticket, or whose ticket it moves from queued to
        // writing. That exchange succeeds for either this thread or the waiter in Send, so a
        // message reported as withdrawn is not written afterwards.
        while (!queue_.empty()) {
            int queued = kQueued;
            const Ticket& t = queue_.front().ticket;
            if (!t || t->compare_exchange_strong(queued, kWriting)) break;
            queue_.pop_front();  // withdrawn by its waiter, who has had its answer
        }
        if (queue_.empty()) {
            // A close asked for while messages were pending starts here, once the last of them has
            // gone out.
            if (closeWaits_) StartClose();
            return;
        }
        writing_ = true;
        // Numbers the write so that its timer can be told from later ones. The front element stays
        // in place during the write, and push_back on a deque does not move it.
        const uint64_t seq = ++writeSeq_;
        writeTimer_.expires_after(shared_.options.writeTimeout);
        writeTimer_.async_wait([self = Self(), seq](error_code ec) {
            if (!ec) self->OnWriteTimeout(seq);
        });
        ws_.async_write(net::buffer(queue_.front().text),
                        [self = Self()](error_code ec, size_t) { self->OnWrite(ec); });
    }

    void OnWriteTimeout(uint64_t seq) {
        // An expiry may already be queued when its write completes, too late for cancel. If write
        // 7 has finished and 8 is running, the handler for 7 finds writeSeq_ at 8 and leaves the
        // new write alone.
        if (finished_ || !writing_ || seq != writeSeq_) return;
        RaiseErrorOnce("write: timed out");
        Lose();
    }

    void OnWrite(error_code ec) {
        writing_ = false;
        writeTimer_.cancel();
        // Finish empties the queue and answers every entry, including the one being written, so
        // that message's callback must not be called again.
        if (queue_.empty()) return;  // failed already by Finish
        // Taken out of the queue before its callback runs; the local copy keeps the callback alive
        // during the call.
        Outgoing sent = std::move(queue_.front());
        queue_.pop_front();
        if (ec) {
            if (!IsAbort(ec)) RaiseErrorOnce("write: " + ec.message());
            CallHandler(sent.done, false);
            // A failed write ends the whole connection; messages still queued are answered with
            // false by Finish.
            Lose();
            return;
        }
        CallHandler(sent.done, true);
        DoWrite();
    }

    void DoClose() {
        if (finished_) return;
        // There is no websocket to close politely yet, so closing during the connect stages gives
        // up the attempt.
        if (state == ReadyState::Connecting) return DoAbort();
        if (closing_) return;
        // Set before anything is written, so from here on Queue refuses new messages and the queue
        // can only shrink.
        closing_ = true;
        state = ReadyState::Closing;
        if (writing_ || !queue_.empty()) {
            // What was sent before the close goes out first, within the close's own bound.
            closeWaits_ = true;
            timer_.expires_after(shared_.options.closeTimeout);
            timer_.async_wait([self = Self()](error_code e) {
                // Still waiting when the time is up means the queue did not empty: the connection
                // is dropped and the remaining messages fail.
                if (!e && self->closeWaits_) self->Lose();
            });
            return;
        }
        StartClose();
    }

    void StartClose() {
        closeWaits_ = false;
        // Ends the bound on emptying the queue. The handshake that follows has its own, the
        // closeTimeout set on the stream in OnHandshake.
        timer_.cancel();
        ws_.async_close(beast::websocket::close_code::normal,
                        [self = Self()](error_code ec) { self->OnClose(ec); });
    }

    void OnClose(error_code ec) {
        if (ec) DropConnection();
        // Starts from a normal close, 1000 and clean. A code sent by the peer replaces it, and a
        // failed handshake turns it into 1006 and not clean.
        CloseEventArgs args{1000, {}, !ec};
        if (!ec && ws_.reason().code != beast::websocket::close_code::none) {
            args.Code = static_cast<uint16_t>(ws_.reason().code);
            args.Reason = std::string(ws_.reason().reason.c_str());
        } else if (ec) {
            args.Code = 1006;
        }
        Finish(args);
    }

    // Does not finish the session itself. Closing the socket makes the pending operation complete
    // with an error, and its handler, seeing aborted_, reaches Finish without raising an error
    // event.
    void DoAbort() {
        aborted_ = true;
        DropConnection();
    }

    // Cancels whatever may be pending at any stage, and raises no events. Errors are ignored
    // because the socket may not be open yet or may be closed already.
    void DropConnection() {
        resolver_.cancel();
        timer_.cancel();
        writeTimer_.cancel();
        error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().socket().close(ignored);
    }

    // The connection is gone without a close handshake.
    void Lose() {
        DropConnection();
        Finish(CloseEventArgs{1006, {}, false});
    }

    // The way out for the stages before the connection opens. The message begins with the stage,
    // as in "connect: " followed by the system's text. Since the session never opened, Finish
    // raises no close event and Connect gets false.
    void Fail(const char* stage, error_code ec) {
        if (!aborted_) RaiseErrorOnce(std::string(stage) + ": " + ec.message());
        DropConnection();
        Finish(CloseEventArgs{1006, {}, false});
    }

    void RaiseErrorOnce(std::string message) {
        // One breakdown often fails several operations, such as a read and a write together; the
        // first message is kept and later ones are dropped.
        if (errorRaised_) return;
        errorRaised_ = true;
        shared_.RaiseError(std::move(message));
    }

    // The single end of a session. Several handlers can get here for one ending, for instance
    // OnRead and OnClose, and the first one decides the code that is reported.
    void Finish(const CloseEventArgs& args) {
        if (finished_) return;
        finished_ = true;
        state = ReadyState::Closed;
        timer_.cancel();
        writeTimer_.cancel();
        std::deque<Outgoing> unsent;
        // The queue is emptied before any callback runs, so OnWrite can tell from it that
        // everything has been answered.
        unsent.swap(queue_);
        for (auto& o : unsent) CallHandler(o.done, false);
        if (!openedFlag_) {
            opened.set_value(false);
        } else {
            CloseEventArgs withId = args;
            withId.Connection = id;
            shared_.RaiseClose(withId);
        }
        // Comes last so that a thread waiting in Close or in the destructor does not resume before
        // the callbacks above have returned.
        finished.set_value();
    }

    WebSocket::Shared& shared_;  // outlives the session: its thread runs every handler
    Strand strand_;
    tcp::resolver resolver_;
    net::steady_timer timer_;
    net::steady_timer writeTimer_;
    Stream ws_;
    std::vector<std::pair<std::string, std::string>> headers_;
    beast::flat_buffer buffer_;
    std::deque<Outgoing> queue_;
    bool writing_ = false;
    uint64_t writeSeq_ = 0;
    // True while a close waits for queued messages. DoWrite starts the handshake when it sees
    // this, and the timer in DoClose gives up while it is still set.
    bool closeWaits_ = false;
    bool openedFlag_ = false;
    bool closing_ = false;
    // Marks an ending we asked for, which keeps the resulting errors from being reported as
    // failures.
    bool aborted_ = false;
    bool timedOut_ = false;
    bool finished_ = false;
    bool errorRaised_ = false;
};

// Accepts the characters HTTP allows in a token, and at least one of them. Colons, spaces and line
// breaks are refused, since they would end the name early in the request.
bool ValidHeaderName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        const bool token = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') ||
                           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
                               std::string_view::npos;
        if (!token) return false;
    }
    return true;
}

// Refuses carriage return and line feed, so a value cannot begin another header line. Tab, bytes
// from 0x80 up and the empty value pass.
bool ValidHeaderValue(const std::string& value) {
    for (unsigned char c : value) {
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

// Steps that reject bad input come before the thread starts, because destroying a joinable
// std::thread while an exception unwinds would end the program.
WebSocket::WebSocket(std::string url, Options options)
    : url_(std::move(url)), shared_(std::make_shared<Shared>()) {
    shared_->endpoint = ParseUrl(url_);
    shared_->options = std::move(options);
    if (shared_->endpoint.tls) {
        shared_->tls.emplace(ssl::context::tls_client);
        auto& ctx = *shared_->tls;
        ctx.set_verify_mode(ssl::verify_peer);
        error_code ec;
        ctx.set_default_verify_paths(ec);
        // These certificates are added to the system's default ones rather than replacing them. A
        // file that cannot be read throws instead of failing each later connection.
        if (!shared_->options.caFile.empty()) {
            ctx.load_verify_file(shared_->options.caFile, ec);
            if (ec) {
                runtime::Throw("System.ArgumentException", "Cannot read the certificates in \"" +
                                                               shared_->options.caFile +
                                                               "\": " + ec.message());
            }
        }
    }
    std::promise<void> started;
    auto ready = started.get_future();
    // The thread holds its own reference to the shared state, which therefore outlives the
    // WebSocket if that is destroyed from a handler.
    shared_->thread = std::thread([s = shared_, &started] {
        s->threadId = std::this_thread::get_id();
        started.set_value();
        s->Run();
    });
    // Waiting here ensures that threadId is set before any caller can reach OnOwnThread, which
    // reads it without a lock.
    ready.wait();
}

WebSocket::~WebSocket() {
    // No event reaches a handler after this point: their owners may be going away too.
    shared_->EditHandlers([](Handlers& h) { h = Handlers(); });
    std::shared_ptr<SessionBase> session;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        // Taken out under the lock but aborted and waited for outside it, because the I/O thread
        // needs the same lock to fetch handlers before it can finish the session.
        session.swap(shared_->session);
    }
    if (session) session->Abort();
    shared_->work.reset();
    // Joining from the thread itself could not succeed. With the work guard gone, Run returns once
    // the remaining handlers are done.
    if (shared_->OnOwnThread()) {
        // Destroyed from one of its own handlers: the thread finishes the aborted work and then
        // releases the shared state it holds.
        shared_->thread.detach();
        return;
    }
    // Once the session has ended nothing queued matters any more (a stream may keep a deadline
    // timer armed for a while): stop rather than wait for the queue to run dry.
    if (session) session->finishedResult.wait_for(shared_->options.closeTimeout);
    shared_->ioc.stop();
    shared_->thread.join();
}

// Replaces the previous handler, and an empty function removes it. A change made while connected
// applies from the next event; the handlers run on the I/O thread.
void WebSocket::OnOpen(std::function<void()> handler) {
    shared_->EditHandlers([&](Handlers& h) { h.open = std::move(handler); });
}
void WebSocket::OnError(std::function<void(const ErrorEventArgs&)> handler) {
    shared_->EditHandlers([&](Handlers& h) { h.error = std::move(handler); });
}
void WebSocket::OnClose(std::function<void(const CloseEventArgs&)> handler) {
    shared_->EditHandlers([&](Handlers& h) { h.close = std::move(handler); });
}
void WebSocket::OnMessage(std::function<void(const MessageEventArgs&)> handler) {
    shared_->EditHandlers([&](Handlers& h) { h.message = std::move(handler); });
}

void WebSocket::SetHeader(const std::string& name, const std::string& value) {
    if (!ValidHeaderName(name)) {
        runtime::Throw("System.ArgumentException", "Invalid request header name \"" + name + "\"");
    }
    if (!ValidHeaderValue(value)) {
        runtime::Throw("System.ArgumentException",
                       "The value of request header \"" + name + "\" has control characters");
    }
    std::lock_guard<std::mutex> hold(shared_->lock);
    for (auto& [n, v] : shared_->headers) {
        // Header names ignore case: setting "X-Id" and then "x-id" leaves one entry, spelled
        // "X-Id", with the second value.
        if (beast::iequals(n, name)) {
            v = value;
            return;
        }
    }
    shared_->headers.emplace_back(name, value);
}

// Returns true if a connection is open or this call opened one. It blocks until the attempt is
// decided, except on the I/O thread, where it only starts one and returns false.
bool WebSocket::Connect() {
    std::shared_ptr<SessionBase> previous;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        if (shared_->shutDown) return false;
        previous = shared_->session;
    }
    if (previous) {
        const ReadyState st = previous->state;
        if (st == ReadyState::Open) return true;
        if (st == ReadyState::Connecting) return false;
        // Gives a close in progress time to finish, so the old session's close event normally
        // comes before the new connection. The I/O thread cannot wait, as it is the one that has
        // to finish that close.
        if (st == ReadyState::Closing && !shared_->OnOwnThread() &&
            previous->finishedResult.wait_for(shared_->options.closeTimeout) !=
                std::future_status::ready) {
            previous->Abort();
        }
    }
    std::shared_ptr<SessionBase> session;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        // Another thread is connecting, or the client was shut down meanwhile.
        if (shared_->session != previous || shared_->shutDown) return false;
        const uint64_t id = ++shared_->lastId;
        if (shared_->endpoint.tls) {
            session = std::make_shared<Session<true>>(*shared_, id, shared_->headers);
        } else {
            session = std::make_shared<Session<false>>(*shared_, id, shared_->headers);
        }
        shared_->session = session;
    }
    session->Start();
    // The handshake completes on this very thread, so waiting for it here would never end; the
    // open or error handler tells the outcome.
    if (shared_->OnOwnThread()) return false;
    return session->openedResult.get();
}

// Closes and waits for the end: up to closeTimeout for an orderly close, then an abort and up to
// closeTimeout again. With 2 seconds that is at most about 4. On the I/O thread it only requests
// the close.
void WebSocket::Close() {
    auto session = shared_->Current();
    if (!session) return;
    session->Close();
    if (shared_->OnOwnThread()) return;
    if (session->finishedResult.wait_for(shared_->options.closeTimeout) !=
        std::future_status::ready) {
        session->Abort();
        session->finishedResult.wait_for(shared_->options.closeTimeout);
    }
}

void WebSocket::CloseAsync(uint64_t connection) {
    auto session = shared_->Current();
    // The id guards against a late request: asking to close connection 3 does nothing once 4 is
    // current.
    if (session && (connection == 0 || session->id == connection)) session->Close();
}

void WebSocket::Shutdown() {
    std::shared_ptr<SessionBase> session;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        // Setting the flag and reading the session under one lock leaves Connect no gap: it either
        // sees the flag or has already installed the session that is closed below.
        shared_->shutDown = true;
        session = shared_->session;
    }
    if (session) session->Close();
}

bool WebSocket::Send(std::string text) {
    return Send(std::move(text), shared_->options.writeTimeout);
}

// Waits until the message is written, fails, or the time runs out; true means written, not
// received by the peer. On the I/O thread, which does the writing, it only queues the message and
// true says no more than that.
bool WebSocket::Send(std::string text, std::chrono::milliseconds wait) {
    if (shared_->OnOwnThread()) {
        SendAsync(std::move(text), nullptr);
        return true;
    }
    auto session = shared_->Current();
    if (!session || session->state != ReadyState::Open) {
        SendAsync(std::move(text), nullptr);  // reports the failure as every send does
        return false;
    }
    // Shared because std::function requires a copyable callable and a promise can only be moved.
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    auto ticket = std::make_shared<std::atomic<int>>(kQueued);
    // 0 while the write runs, then 1 for written, 2 for failed.
    auto outcome = std::make_shared<std::atomic<int>>(0);
    session->Send(
        std::move(text),
        [done, outcome](bool ok) {
            outcome->store(ok ? 1 : 2, std::memory_order_release);
            done->set_value(ok);
        },
        ticket);
    // Leaves the queued callback as the only owner. If it is destroyed without being called, the
    // promise breaks and the wait below ends with future_error instead of running its full time.
    done.reset();
    // A write to an open connection is done within microseconds: watch for it a short while
    // before sleeping on the result (the caller waits either way).
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (outcome->load(std::memory_order_acquire) == 0 &&
           std::chrono::steady_clock::now() < until) {
    }
    if (int o = outcome->load(std::memory_order_acquire)) return o == 1;
    try {
        if (result.wait_for(wait) == std::future_status::ready) return result.get();
    } catch (const std::future_error&) {
        return false;  // the client was destroyed with the send still queued
    }
    int queued = kQueued;
    // Winning this exchange means the write had not begun: DoWrite will skip the message and the
    // connection carries on. Losing it means the message was already handed to the stream and
    // cannot be taken back, so the connection is ended.
    if (ticket->compare_exchange_strong(queued, kWithdrawn)) {
        // Posted so that the error handler runs on the I/O thread like the others. The plain
        // pointer suffices because the context is a member of the shared state and its queued
        // handlers go with it.
        net::post(shared_->ioc, [s = shared_.get(), ms = wait.count()] {
            s->RaiseError("send: not written within " + std::to_string(ms) + " ms");
        });
    } else {
        session->FailWrite();
    }
    return false;
}

// Returns at once; completed, which may be empty, is called later on the I/O thread with the
// result. With no open connection the error event comes first and then completed gets false, also
// by way of the queue, so the caller is not called back from inside this function.
void WebSocket::SendAsync(std::string text, std::function<void(bool)> completed) {
    auto session = shared_->Current();
    if (session && session->state == ReadyState::Open) {
        session->Send(std::move(text), std::move(completed), nullptr);
        return;
    }
    net::post(shared_->ioc, [s = shared_.get(), completed = std::move(completed)] {
        s->RaiseError("send: the connection is not open");
        CallHandler(completed, false);
    });
}

// A snapshot that may be out of date on return, since the session changes its state on the I/O
// thread. Before the first Connect it reads as Closed.
ReadyState WebSocket::readyState() const {
    auto session = shared_->Current();
    return session ? session->state.load() : ReadyState::Closed;
}

// An ended session stays current until the next Connect replaces it, so this still gives the last
// connection's id after it has closed.
uint64_t WebSocket::connection() const {
    auto session = shared_->Current();
    return session ? session->id : 0;
}

}  // namespace websocket
