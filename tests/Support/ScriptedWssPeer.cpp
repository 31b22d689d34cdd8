// The only test source that includes Beast (slow to compile: keep other code out).
#include "Support/ScriptedWssPeer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "Server/TlsContext.h"
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace TestSupport {
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {
using WsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
}

// One thread runs _io, and the session handlers, the responder and the actions given to RunOnPeer
// run on it, so sessions need no lock of their own. What test threads read or set directly (texts,
// close codes, counts, responder, mode) sits behind _mutex, and changes to texts, codes and counts
// are announced through _changed.
class ScriptedWssPeer::Impl : public std::enable_shared_from_this<ScriptedWssPeer::Impl> {
public:
    // One accepted connection, from TLS handshake to socket close. Each pending operation captures
    // shared_from_this(), so the session outlives its removal from _sessions until its last
    // handler has run.
    struct Session : std::enable_shared_from_this<Session> {
        Session(tcp::socket socket, ssl::context& tls, Impl& owner) : ws(std::move(socket), tls), owner(owner) {}

        WsStream ws;
        Impl& owner;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        std::deque<PeerReply> outgoing;
        bool writing = false;
        bool open = false;
        bool ended = false;

        // A failing read and a failing write can both end up here, so ended makes the second call
        // do nothing and the open count falls once per connection. A session that never finished
        // the upgrade has open == false and leaves the count alone. Takes the owner's _mutex
        // through ConnectionEnded, so it must not be called with that lock held.
        void End() {
            if (ended) return;
            ended = true;
            if (open) owner.ConnectionEnded();
            open = false;
            beast::error_code ignored;
            // Closes the TCP socket directly, without a TLS or WebSocket goodbye. The operations
            // still pending on it then complete with an error and come back to End, which ignores
            // them.
            beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(ws).socket().close(ignored);
        }

        void Start(PeerAcceptMode mode) {
            if (mode == PeerAcceptMode::StallTls) return;  // kept open by the session list, never answered
            ws.next_layer().async_handshake(ssl::stream_base::server, [self = shared_from_this(), mode](beast::error_code ec) {
                if (ec) return self->End();
                self->AfterTls(mode);
            });
        }

        void AfterTls(PeerAcceptMode mode) {
            if (mode == PeerAcceptMode::StallUpgrade) return;
            if (mode == PeerAcceptMode::RefuseUpgrade) {
                // Reads the upgrade as a plain HTTP request over the TLS stream, because
                // async_accept would accept it. The response is held by a shared_ptr in the
                // completion handler, since async_write only refers to it until it is done.
                http::async_read(ws.next_layer(), buffer, request, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    if (ec) return self->End();
                    auto response = std::make_shared<http::response<http::string_body>>(http::status::forbidden, 11);
                    response->body() = "refused by the test";
                    response->prepare_payload();
                    http::async_write(self->ws.next_layer(), *response,
                                      [self, response](beast::error_code, std::size_t) { self->End(); });
                });
                return;
            }
            ws.async_accept([self = shared_from_this()](beast::error_code ec) {
                if (ec) return self->End();
                // Set only after the upgrade, so ForEachOpen skips connections that are still
                // shaking hands.
                self->open = true;
                self->ws.text(true);
                self->owner.ConnectionOpened();
                self->Read();
            });
        }

        // Keeps exactly one read pending: the next one starts after Received has returned, so the
        // responder sees a connection's messages one at a time and in order.
        void Read() {
            ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                // The code is recorded before End lowers the open count, so a test that has waited
                // for the connection to go can already read it.
                if (ec == websocket::error::closed) self->owner.ClosedByClient(static_cast<std::uint16_t>(self->ws.reason().code));
                if (ec) return self->End();
                const std::string text = beast::buffers_to_string(self->buffer.data());
                // async_read appends to the buffer; without this the next message would arrive
                // with the previous one in front of it.
                self->buffer.consume(self->buffer.size());
                self->owner.Received(self, text);
                self->Read();
            });
        }

        // Starts the queue when it is idle, otherwise leaves the reply for the completion of the
        // current write. Replies to an ended session are discarded.
        void Queue(PeerReply reply) {
            if (ended) return;
            outgoing.push_back(std::move(reply));
            if (!writing) Next();
        }

        // Takes one reply at a time, because a Beast stream allows only one write in flight. For
        // the replies "a", "b", Close: "a" is written, its handler calls Next for "b", and that
        // handler calls Next for the close, so the client gets both texts before the close frame.
        void Next() {
            if (outgoing.empty() || ended) {
                writing = false;
                return;
            }
            writing = true;
            PeerReply reply = std::move(outgoing.front());
            outgoing.pop_front();
            switch (reply.kind) {
                case PeerReply::Kind::Send:
                case PeerReply::Kind::Hold: {
                    // net::buffer does not copy, so the text lives in a shared_ptr that the
                    // handler keeps until the write has finished.
                    auto text = std::make_shared<std::string>(std::move(reply.text));
                    ws.async_write(net::buffer(*text), [self = shared_from_this(), text](beast::error_code ec, std::size_t) {
                        if (ec) return self->End();
                        self->Next();
                    });
                    return;
                }
                case PeerReply::Kind::Close:
                    // writing stays true from here on, so replies queued after a close are never
                    // sent; the session ends whether or not the closing handshake succeeds.
                    ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(reply.code), reply.text),
                                   [self = shared_from_this()](beast::error_code) { self->End(); });
                    return;
                case PeerReply::Kind::Drop:
                    End();
                    return;
            }
        }
    };

    explicit Impl(PemPair certificate)
        : _tls(DecantTls::ServerContextFromPem(certificate.certificate, certificate.privateKey)), _acceptor(_io) {
        // Port 0 lets the system pick a free port, which local_endpoint reports after the bind.
        // _port is set before the thread starts and never changes, so port() reads it without the
        // lock.
        const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
        _acceptor.open(endpoint.protocol());
        _acceptor.set_option(net::socket_base::reuse_address(true));
        _acceptor.bind(endpoint);
        _acceptor.listen();
        _port = _acceptor.local_endpoint().port();
    }

    void Run() {
        // The accept must be pending before the thread starts: run() returns at once when the
        // io_context has no work.
        Accept();
        _thread = std::thread([this] { _io.run(); });
    }

    void Stop() {
        // The acceptor and the sessions belong to the peer's thread, so they are closed there, and
        // only then is the loop stopped and the thread joined.
        RunOnPeer([this] {
            beast::error_code ignored;
            _acceptor.close(ignored);
            for (auto& session : _sessions) session->End();
            _sessions.clear();
        });
        _io.stop();
        if (_thread.joinable()) _thread.join();
    }

    // Runs the action on the peer's thread and waits for it.
    void RunOnPeer(std::function<void()> action) {
        // A stopped loop would never run the posted action and the wait below would not end. For
        // the same reason this must not be called on the peer's own thread, for example from a
        // responder: it would wait for itself.
        if (_io.stopped()) return;
        std::promise<void> done;
        auto future = done.get_future();
        // Capturing by reference is sound because this frame stays alive until the promise is set.
        net::post(_io, [&] {
            action();
            done.set_value();
        });
        future.wait();
    }

    std::uint16_t port() const { return _port; }

    void SetResponder(Responder responder) {
        std::lock_guard lock(_mutex);
        _responder = std::move(responder);
    }
    // Read when a connection is accepted, so a change affects later connections and not those
    // already taken.
    void SetMode(PeerAcceptMode mode) {
        std::lock_guard lock(_mutex);
        _mode = mode;
    }

    void ForEachOpen(const std::function<void(Session&)>& action) {
        RunOnPeer([&] {
            for (auto& session : _sessions) {
                if (session->open && !session->ended) action(*session);
            }
        });
    }

    void ReleaseHeld() {
        RunOnPeer([this] {
            std::vector<std::pair<std::weak_ptr<Session>, PeerReply>> held;
            {
                std::lock_guard lock(_mutex);
                // The swap empties the list under the lock, so a held reply is released once, and
                // replies held afterwards wait for the next release.
                held.swap(_held);
            }
            for (auto& [weak, reply] : held) {
                // A connection that has since been destroyed is skipped. The reply goes out as an
                // ordinary Send, behind whatever that session has queued.
                if (auto session = weak.lock()) session->Queue(PeerReply::Text(std::move(reply.text)));
            }
        });
    }

    std::size_t HeldCount() const {
        std::lock_guard lock(_mutex);
        return _held.size();
    }

    std::vector<std::string> ReceivedTexts() const {
        std::lock_guard lock(_mutex);
        return _received;
    }
    void ClearReceived() {
        std::lock_guard lock(_mutex);
        _received.clear();
    }
    std::size_t Accepted() const {
        std::lock_guard lock(_mutex);
        return _accepted;
    }
    std::size_t Open() const {
        std::lock_guard lock(_mutex);
        return _open;
    }

    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& predicate, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(_mutex);
        // The predicate is checked before the first wait, so texts that arrived earlier count too.
        // The result is the predicate's value at the end, also after a timeout.
        return _changed.wait_for(lock, timeout, [&] { return predicate(_received); });
    }

    bool WaitForOpen(std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(_mutex);
        // Needs the exact number: with two connections open, a wait for one lasts until one of
        // them ends.
        return _changed.wait_for(lock, timeout, [&] { return _open == count; });
    }

    void ConnectionOpened() {
        {
            std::lock_guard lock(_mutex);
            ++_open;
        }
        _changed.notify_all();
    }
    void ClosedByClient(std::uint16_t code) {
        {
            std::lock_guard lock(_mutex);
            _closeCodes.push_back(code);
        }
        _changed.notify_all();
    }

    std::vector<std::uint16_t> CloseCodes() const {
        std::lock_guard lock(_mutex);
        return _closeCodes;
    }

    bool WaitForCloseCodes(std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(_mutex);
        // At least this many is enough, as codes are only ever added and a further close cannot
        // make the wait miss its moment.
        return _changed.wait_for(lock, timeout, [&] { return _closeCodes.size() >= count; });
    }

    void ConnectionEnded() {
        {
            std::lock_guard lock(_mutex);
            if (_open > 0) --_open;
        }
        _changed.notify_all();
    }

    void Received(const std::shared_ptr<Session>& session, const std::string& text) {
        Responder responder;
        {
            std::lock_guard lock(_mutex);
            _received.push_back(text);
            // Copied so that it runs without the lock; it may then call members that take _mutex,
            // such as HeldCount or SetResponder.
            responder = _responder;
        }
        _changed.notify_all();
        if (!responder) return;
        for (PeerReply& reply : responder(text)) {
            if (reply.kind == PeerReply::Kind::Hold) {
                std::lock_guard lock(_mutex);
                // Held with a weak pointer, so a reply waiting for its release does not keep a
                // finished connection alive.
                _held.emplace_back(session, std::move(reply));
            } else {
                session->Queue(std::move(reply));
            }
        }
    }

private:
    void Accept() {
        _acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;  // closed by Stop
            PeerAcceptMode mode;
            {
                std::lock_guard lock(_mutex);
                ++_accepted;
                mode = _mode;
            }
            _changed.notify_all();
            // Ended sessions are removed here and not in End, because End also runs inside loops
            // over _sessions (DropAll, Stop), where erasing would invalidate the iteration.
            std::erase_if(_sessions, [](const std::shared_ptr<Session>& s) { return s->ended; });
            auto session = std::make_shared<Session>(std::move(socket), _tls, *this);
            _sessions.push_back(session);
            session->Start(mode);
            // One async_accept takes one connection, so it has to be armed again for the next.
            Accept();
        });
    }

    net::io_context _io;
    ssl::context _tls;
    tcp::acceptor _acceptor;
    std::thread _thread;
    std::uint16_t _port = 0;
    std::vector<std::shared_ptr<Session>> _sessions;  // peer thread only

    mutable std::mutex _mutex;
    // Shared by waits for different conditions, hence notify_all: waking a single waiter could
    // pick one whose condition has not changed.
    mutable std::condition_variable _changed;
    Responder _responder;
    PeerAcceptMode _mode = PeerAcceptMode::Answer;
    std::vector<std::string> _received;
    std::vector<std::uint16_t> _closeCodes;
    std::vector<std::pair<std::weak_ptr<Session>, PeerReply>> _held;
    std::size_t _accepted = 0;
    std::size_t _open = 0;
};

ScriptedWssPeer::ScriptedWssPeer(PemPair serverCertificate) : _impl(std::make_shared<Impl>(std::move(serverCertificate))) {
    _impl->Run();
}

// Joins the thread before Impl is destroyed; destroying a std::thread that is still joinable would
// terminate the program.
ScriptedWssPeer::~ScriptedWssPeer() { _impl->Stop(); }

std::uint16_t ScriptedWssPeer::Port() const { return _impl->port(); }

std::string ScriptedWssPeer::Url(const std::string& host) const {
    return "wss://" + host + ":" + std::to_string(Port()) + "/";
}

void ScriptedWssPeer::SetResponder(Responder responder) { _impl->SetResponder(std::move(responder)); }
void ScriptedWssPeer::SetAcceptMode(PeerAcceptMode mode) { _impl->SetMode(mode); }

// Returns when the text is queued on each open session, which can be before it has been written.
void ScriptedWssPeer::SendToAll(const std::string& text) {
    _impl->ForEachOpen([&](Impl::Session& s) { s.Queue(PeerReply::Text(text)); });
}
void ScriptedWssPeer::CloseAll(std::uint16_t code, const std::string& reason) {
    _impl->ForEachOpen([&](Impl::Session& s) { s.Queue(PeerReply::CloseWith(code, reason)); });
}
void ScriptedWssPeer::DropAll() {
    // Ends the sessions directly, past their queues, so texts still waiting are lost; a Drop reply
    // from the responder instead waits its turn.
    _impl->ForEachOpen([](Impl::Session& s) { s.End(); });
}
bool ScriptedWssPeer::WaitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    return _impl->WaitForOpen(count, timeout);
}
void ScriptedWssPeer::ReleaseHeld() { _impl->ReleaseHeld(); }
std::size_t ScriptedWssPeer::HeldCount() const { return _impl->HeldCount(); }
std::vector<std::string> ScriptedWssPeer::Received() const { return _impl->ReceivedTexts(); }
std::vector<std::uint16_t> ScriptedWssPeer::CloseCodesReceived() const { return _impl->CloseCodes(); }
bool ScriptedWssPeer::WaitForCloseCodes(std::size_t count, std::chrono::milliseconds timeout) const {
    return _impl->WaitForCloseCodes(count, timeout);
}
void ScriptedWssPeer::ClearReceived() { _impl->ClearReceived(); }
std::size_t ScriptedWssPeer::ConnectionsAccepted() const { return _impl->Accepted(); }
std::size_t ScriptedWssPeer::OpenConnections() const { return _impl->Open(); }
bool ScriptedWssPeer::WaitFor(const std::function<bool(const std::vector<std::string>&)>& predicate,
                              std::chrono::milliseconds timeout) const {
    return _impl->WaitFor(predicate, timeout);
}

}  // namespace TestSupport
