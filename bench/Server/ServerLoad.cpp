// decant-server under load and faults, on loopback. Starts one or more decant-server processes
// itself (development credentials of scripts/dev-credentials.sh, free ports on 127.0.0.1, a fresh
// SQLite store in a temporary folder, or a throwaway PostgreSQL cluster shared by every process),
// then:
//   1. held open: --hold connections opened together (TLS and WebSocket handshakes), each answering
//      one "hello" while all of them stay open;
//   2. load: --clients concurrent players, each on its own connection, spread over the servers.
//      Each registers, authenticates, then keeps a request queue the way the game does: every new
//      request gets the next id, is signed once, kept until an answer for its id arrives, and after
//      any lost connection the client reconnects (to the next server), authenticates again and
//      resends its unanswered requests unchanged (same id, time and signature), all at once. New
//      requests go out back to back for --seconds, --window of them unanswered at once (1: one
//      after the other; more: a queue that filled up offline); then the clients drain their queues.
//      Faults on request: --kill-after S sends SIGKILL to the first server S seconds into the load
//      and starts it again on the same store and port; --lose-every K drops the connection when the
//      answer of every K-th request arrives, as if that answer had been lost in flight, so its
//      replay (on the next server) must come back "skipped".
//   3. the count: every request id recorded exactly one outcome (its answer, or "skipped" for a
//      replay of a request the server had already carried out); no answer arrived for an id that
//      already had one, none for an unknown id; every answer lost in flight came back "skipped";
//      and, from the servers' own request log lines, no request was carried out twice. Once the clients have closed,
//      no server still holds a connection (none leaked).
//
//   decant_server_load [--clients 200] [--seconds 10] [--hold 2000] [--threads 4]
//                      [--server-threads N] [--server PATH] [--request club_help]
//                      [--servers 1] [--store sqlite|postgresql] [--kill-after S] [--lose-every K]
//                      [--window 1]
//
// "--request club_help" (the default) is a request the server claims in its store before answering
// (its write path; it is answered request_not_found); "--request user_reload" measures the read path
// instead (reads are answered again on a new connection, so --lose-every needs a claimed request).
// The first server's resident memory (VmRSS) is printed before the held connections, while they are
// held, once they are closed, and after the load once every connection is gone ("memory:" lines).
// Exit status: 0 when every check passed, 1 when one failed, 2 on bad setup, 3 when the PostgreSQL
// store was asked for and PostgreSQL is not installed. Bounded in count and time: every phase has a
// deadline and the tool stops its servers (and the cluster) at the end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PostgresCluster.h"
#include "Server/TlsContext.h"
#include "TestEnvelope.h"

extern char** environ;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using Stream = websocket::stream<ssl::stream<beast::tcp_stream>>;

struct Options {
    int clients = 200;
    double seconds = 10;
    int hold = 2000;
    int threads = 4;
    int serverThreads = 0;
    std::string server = DECANT_SERVER_EXECUTABLE;
    std::string request = "club_help";
    int servers = 1;
    std::string store = "sqlite";
    double killAfter = 0;  // 0: no kill
    int loseEvery = 0;     // 0: no answer is lost
    int window = 1;        // requests a client keeps unanswered at once
};

bool IsRead(const std::string& p_request) { return p_request == "user_reload" || p_request == "hello"; }

struct Shared {
    ssl::context tls{ssl::context::tls_client};
    std::string secret;
    std::vector<std::uint16_t> ports;
    std::string request;
    int loseEvery = 0;
    int window = 1;
    Clock::time_point loadEnd = Clock::time_point::max();
    std::atomic<bool> go{false};  // the measured period has begun
    std::atomic<int> ready{0};    // clients authenticated at least once
    std::atomic<int> failed{0};   // clients that gave up (refused authentication, hold failures)
    std::atomic<int> finished{0};
    std::atomic<int> open{0};     // connections open now (WebSocket handshake done)
    std::atomic<int> peakOpen{0};
    std::atomic<int> closing{0};  // close handshakes under way
};

void NoteOpened(Shared& p_shared) {
    const int now = p_shared.open.fetch_add(1) + 1;
    int peak = p_shared.peakOpen.load();
    while (now > peak && !p_shared.peakOpen.compare_exchange_weak(peak, now)) {
    }
}

void ConfigureTls(Stream& p_ws) {
    const std::string failure = DecantTls::SetUpClientSession(p_ws.next_layer().native_handle(), "localhost");
    if (!failure.empty()) std::fprintf(stderr, "decant_server_load: TLS set-up: %s\n", failure.c_str());
}

// Connects, then runs the TLS and WebSocket handshakes; p_then gets the first failure or success.
template <typename Then>
void OpenStream(const std::shared_ptr<Stream>& p_ws, std::uint16_t p_port, Then p_then) {
    ConfigureTls(*p_ws);
    beast::get_lowest_layer(*p_ws).expires_after(std::chrono::seconds(30));
    beast::get_lowest_layer(*p_ws).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), p_port), [p_ws, p_then](beast::error_code p_error) {
            if (p_error) return p_then(p_error);
            beast::error_code ignored;
            beast::get_lowest_layer(*p_ws).socket().set_option(tcp::no_delay(true), ignored);
            p_ws->next_layer().async_handshake(ssl::stream_base::client, [p_ws, p_then](beast::error_code p_tlsError) {
                if (p_tlsError) return p_then(p_tlsError);
                beast::get_lowest_layer(*p_ws).expires_never();
                p_ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
                p_ws->text(true);
                p_ws->async_handshake("localhost", "/", [p_then](beast::error_code p_wsError) { p_then(p_wsError); });
            });
        });
}

// One connection of the held-open phase: opens, asks "hello" once, stays open until closed.
class HeldConnection : public std::enable_shared_from_this<HeldConnection> {
public:
    HeldConnection(asio::io_context& p_io, Shared& p_shared)
        : _shared(p_shared), _ws(std::make_shared<Stream>(asio::make_strand(p_io), p_shared.tls)) {}

    void Start() {
        OpenStream(_ws, _shared.ports[0], [self = shared_from_this()](beast::error_code p_error) {
            if (p_error) return self->Done(false);
            self->_out = ServerTests::SignedEnvelope("hello", 1, {}, self->_shared.secret);
            self->_ws->async_write(asio::buffer(self->_out), [self](beast::error_code p_writeError, std::size_t) {
                if (p_writeError) return self->Done(false);
                self->_ws->async_read(self->_in, [self](beast::error_code p_readError, std::size_t) {
                    const Json answer = p_readError ? Json() : Json::parse(beast::buffers_to_string(self->_in.data()), nullptr, false);
                    self->Done(answer.is_object() && answer.value("response", "") == "hello");
                });
            });
        });
    }

    void Close() {
        asio::post(_ws->get_executor(), [self = shared_from_this()] {
            self->_ws->async_close(websocket::close_code::normal, [self](beast::error_code) {});
        });
    }

private:
    void Done(bool p_answered) {
        (p_answered ? _shared.ready : _shared.failed).fetch_add(1);
        _shared.finished.fetch_add(1);
    }

    Shared& _shared;
    std::shared_ptr<Stream> _ws;
    beast::flat_buffer _in;
    std::string _out;
};

// One request in a client's queue, kept until an answer for its id arrives.
struct QueuedRequest {
    int id = 0;
    std::string text;  // signed once; every resend is these bytes
    bool answered = false;
    bool skipped = false;      // its one outcome was "skipped"
    bool answerLost = false;   // an answer was dropped on purpose (lost in flight)
    int sends = 0;
    std::uint64_t firstSentOn = 0;  // connection number of the first send
    Clock::time_point firstSentAt;
};

// What each client counts; read by the main thread only after the client threads are joined.
struct ClientCounts {
    std::vector<double> latencies;  // ms, first sends answered on the connection that sent them
    int reconnects = 0;
    int resends = 0;
    int lateSkipped = 0;    // a "skipped" for an id that already had its outcome (harmless)
    int duplicates = 0;     // a real answer for an id that already had its outcome (a fault)
    int unexpected = 0;     // an answer for no queued id, an answer of the wrong kind, not JSON
    int lostInFlight = 0;   // answers dropped on purpose
};

// A player with a request queue (see the file comment). All of its work runs on its own strand.
class QueueClient : public std::enable_shared_from_this<QueueClient> {
public:
    QueueClient(asio::io_context& p_io, Shared& p_shared, int p_index)
        : _shared(p_shared),
          _strand(asio::make_strand(p_io)),
          _pace(_strand),
          _backoff(_strand),
          _server(p_index % static_cast<int>(p_shared.ports.size())) {}

    void Start() {
        asio::post(_strand, [self = shared_from_this()] { self->Connect(); });
    }

    // Ends the client (after the drain deadline): closes its connection if one is open.
    void Stop() {
        asio::post(_strand, [self = shared_from_this()] {
            if (self->_link) self->CloseLink(self->_link, true);
            self->Finish();
        });
    }

    const std::vector<QueuedRequest>& Queue() const { return _queue; }
    const ClientCounts& Counts() const { return _counts; }

private:
    struct Link {
        Link(asio::strand<asio::io_context::executor_type> p_strand, ssl::context& p_tls, std::uint64_t p_number)
            : ws(std::make_shared<Stream>(p_strand, p_tls)), number(p_number) {}
        std::shared_ptr<Stream> ws;
        beast::flat_buffer in;
        std::deque<std::string> out;  // deque: references to queued texts stay valid while writing
        bool writing = false;
        bool closeWhenWritten = false;
        bool open = false;
        std::uint64_t number;
    };
    using LinkPtr = std::shared_ptr<Link>;

    void Connect() {
        if (_done) return;
        _link = std::make_shared<Link>(_strand, _shared.tls, ++_linkCount);
        const LinkPtr link = _link;
        OpenStream(link->ws, _shared.ports[static_cast<std::size_t>(_server)],
                   [self = shared_from_this(), link](beast::error_code p_error) {
                       if (link != self->_link) return;
                       if (p_error) return self->Lost(link);
                       link->open = true;
                       NoteOpened(self->_shared);
                       self->Read(link);
                       if (self->_userId.empty()) {
                           self->Send(link, ServerTests::SignedEnvelope("user_register", -1,
                                                                        {{"platform", "Linux"},
                                                                         {"device_id", "load"},
                                                                         {"language", "English"},
                                                                         {"app_version", "0.1.0"}},
                                                                        self->_shared.secret));
                       } else {
                           self->Authenticate(link);
                       }
                   });
    }

    void Authenticate(const LinkPtr& p_link) {
        Send(p_link, ServerTests::SignedEnvelope("user_auth", -1,
                                                 {{"user_id", _userId}, {"access_token", _token}, {"app_version", "0.1.0"}},
                                                 _shared.secret));
    }

    // The connection is gone (or given up on purpose): reconnect to the next server after a pause
    // that grows while connecting keeps failing (a server being restarted).
    void Lost(const LinkPtr& p_link) {
        if (p_link != _link) return;
        CloseLink(p_link, false);
        if (_done) return;
        ++_counts.reconnects;
        _server = (_server + 1) % static_cast<int>(_shared.ports.size());
        const int pause = _failedAttempts == 0 ? 0 : std::min(10 << std::min(_failedAttempts, 6), 500);
        ++_failedAttempts;
        _backoff.expires_after(std::chrono::milliseconds(pause));
        _backoff.async_wait([self = shared_from_this()](beast::error_code p_error) {
            if (!p_error) self->Connect();
        });
    }

    void CloseLink(const LinkPtr& p_link, bool p_politely) {
        if (p_link == _link) _link.reset();
        if (p_link->open) {
            p_link->open = false;
            _shared.open.fetch_sub(1);
        }
        if (p_politely) {
            // A close frame may not overtake a write in progress.
            if (p_link->writing) {
                p_link->closeWhenWritten = true;
            } else {
                SendClose(p_link);
            }
        } else {
            beast::get_lowest_layer(*p_link->ws).close();
        }
    }

    // The close handshake, then the socket is closed whatever its outcome; Shared::closing counts
    // the handshakes still going.
    void SendClose(const LinkPtr& p_link) {
        _shared.closing.fetch_add(1);
        p_link->ws->async_close(websocket::close_code::normal, [self = shared_from_this(), p_link](beast::error_code) {
            beast::get_lowest_layer(*p_link->ws).close();
            self->_shared.closing.fetch_sub(1);
        });
    }

    void Send(const LinkPtr& p_link, std::string p_text) {
        p_link->out.push_back(std::move(p_text));
        if (!p_link->writing) Write(p_link);
    }

    void Write(const LinkPtr& p_link) {
        p_link->writing = true;
        p_link->ws->async_write(asio::buffer(p_link->out.front()),
                                [self = shared_from_this(), p_link](beast::error_code p_error, std::size_t) {
                                    p_link->writing = false;
                                    if (p_link->closeWhenWritten) return self->SendClose(p_link);
                                    if (p_link != self->_link) return;
                                    if (p_error) return self->Lost(p_link);
                                    p_link->out.pop_front();
                                    if (!p_link->out.empty()) self->Write(p_link);
                                });
    }

    void Read(const LinkPtr& p_link) {
        p_link->ws->async_read(p_link->in, [self = shared_from_this(), p_link](beast::error_code p_error, std::size_t) {
            if (p_link != self->_link) return;
            if (p_error) return self->Lost(p_link);
            const std::string text = beast::buffers_to_string(p_link->in.data());
            p_link->in.consume(p_link->in.size());
            self->OnAnswer(p_link, text);
            if (p_link == self->_link) self->Read(p_link);
        });
    }

    void OnAnswer(const LinkPtr& p_link, const std::string& p_text) {
        const Json answer = Json::parse(p_text, nullptr, false);
        if (!answer.is_object() || !answer.contains("request_id") || !answer["request_id"].is_number_integer()) {
            ++_counts.unexpected;
            return;
        }
        const std::string response = answer.value("response", "");
        const long long id = answer["request_id"].get<long long>();
        if (response == "user_register") {
            _userId = answer.value("user_id", "");
            _token = answer.value("access_token", "");
            if (_userId.empty() || _token.empty()) return GiveUp();
            return Authenticate(p_link);
        }
        if (response == "user_auth") {
            _failedAttempts = 0;
            if (!_authenticated) {
                _authenticated = true;
                _shared.ready.fetch_add(1);
            }
            return Replay(p_link);
        }
        if (id < 1 || id > static_cast<long long>(_queue.size())) {
            if (response == "error" && id == -1) return GiveUp();  // registration or authentication refused
            ++_counts.unexpected;
            return;
        }
        QueuedRequest& request = _queue[static_cast<std::size_t>(id - 1)];
        if (request.answered) {
            ++(response == "skipped" ? _counts.lateSkipped : _counts.duplicates);
            return;
        }
        if (_shared.loseEvery > 0 && id % _shared.loseEvery == 0 && !request.answerLost) {
            // This answer is "lost in flight": the server has carried the request out, the client
            // never sees it and must replay the request on a new connection.
            request.answerLost = true;
            ++_counts.lostInFlight;
            return Lost(p_link);
        }
        const bool expected = response == "skipped" || response == _shared.request || response == "error";
        if (!expected) ++_counts.unexpected;
        request.answered = true;
        request.skipped = response == "skipped";
        if (request.sends == 1 && request.firstSentOn == p_link->number) {
            _counts.latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - request.firstSentAt).count());
        }
        --_unanswered;
        Next(p_link);
    }

    // After every authentication: resend every unanswered request, oldest first, all at once.
    void Replay(const LinkPtr& p_link) {
        for (QueuedRequest& request : _queue) {
            if (request.answered) continue;
            ++request.sends;
            ++_counts.resends;
            Send(p_link, request.text);
        }
        Next(p_link);
    }

    // New requests while the load lasts, up to --window unanswered at once; afterwards the client
    // ends once its queue is answered.
    void Next(const LinkPtr& p_link) {
        if (Clock::now() >= _shared.loadEnd) {
            if (_unanswered == 0) {
                CloseLink(p_link, true);
                Finish();
            }
            return;
        }
        if (!_shared.go.load()) {
            _pace.expires_after(std::chrono::milliseconds(5));
            _pace.async_wait([self = shared_from_this(), p_link](beast::error_code p_error) {
                if (!p_error && p_link == self->_link) self->Next(p_link);
            });
            return;
        }
        while (_unanswered < _shared.window) {
            QueuedRequest request;
            request.id = static_cast<int>(_queue.size()) + 1;
            request.text = ServerTests::SignedEnvelope(_shared.request, request.id, {}, _shared.secret);
            request.sends = 1;
            request.firstSentOn = p_link->number;
            request.firstSentAt = Clock::now();
            _queue.push_back(request);
            ++_unanswered;
            Send(p_link, _queue.back().text);
        }
    }

    void GiveUp() {
        if (_done) return;
        _shared.failed.fetch_add(1);
        if (_link) CloseLink(_link, true);
        Finish();
    }

    void Finish() {
        if (_done) return;
        _done = true;
        _pace.cancel();
        _backoff.cancel();
        _shared.finished.fetch_add(1);
    }

    Shared& _shared;
    asio::strand<asio::io_context::executor_type> _strand;
    asio::steady_timer _pace;
    asio::steady_timer _backoff;
    int _server;
    LinkPtr _link;
    std::uint64_t _linkCount = 0;
    int _failedAttempts = 0;
    std::string _userId;
    std::string _token;
    bool _authenticated = false;
    bool _done = false;
    std::vector<QueuedRequest> _queue;
    int _unanswered = 0;
    ClientCounts _counts;
};

bool WaitFor(const std::function<bool()>& p_condition, double p_seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(p_seconds);
    while (!p_condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

double Percentile(const std::vector<double>& p_sorted, double p_share) {
    if (p_sorted.empty()) return 0;
    const auto index = static_cast<std::size_t>(p_share * static_cast<double>(p_sorted.size() - 1) + 0.5);
    return p_sorted[std::min(index, p_sorted.size() - 1)];
}

std::string ReadWhole(const fs::path& p_file) {
    std::ifstream in(p_file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Connections the server on p_port still holds: its side of each loopback TCP connection that is
// established, or that the client has closed and the server has not (CLOSE_WAIT).
int ServerSideConnections(std::uint16_t p_port) {
    int count = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            // "  sl  local_address rem_address   st ..." with addresses as HEXADDR:HEXPORT
            char local[64] = {}, remote[64] = {};
            unsigned state = 0;
            if (std::sscanf(line.c_str(), "%*d: %63s %63s %x", local, remote, &state) != 3) continue;
            const char* colon = std::strrchr(local, ':');
            if (!colon || std::strtoul(colon + 1, nullptr, 16) != p_port) continue;
            if (state == 0x01 || state == 0x08) ++count;
        }
    }
    return count;
}

// VmRSS of process p_pid in MB, 0 when it cannot be read.
double ResidentMegabytes(pid_t p_pid) {
    std::ifstream in("/proc/" + std::to_string(p_pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// The decant-server children, each started (and restarted) on its own port; all share one store.
class ServerFleet {
public:
    struct Process {
        pid_t pid = -1;
        std::uint16_t port = 0;
        int starts = 0;
        fs::path log;
    };

    ServerFleet(const Options& p_options, const fs::path& p_dev, std::string p_store, fs::path p_folder)
        : _options(p_options), _dev(p_dev), _store(std::move(p_store)), _folder(std::move(p_folder)) {}

    ~ServerFleet() {
        for (Process& process : processes) Stop(process, SIGTERM);
    }

    // Starts process p_index on p_port (0: any free port); false when it does not come up.
    bool Start(std::size_t p_index, std::uint16_t p_port) {
        if (processes.size() <= p_index) processes.resize(p_index + 1);
        Process& process = processes[p_index];
        ++process.starts;
        process.log = _folder / ("server-" + std::to_string(p_index) + "-start-" + std::to_string(process.starts) + ".log");
        _logs.push_back(process.log);
        std::vector<std::string> arguments = {_options.server,
                                              "--port", std::to_string(p_port),
                                              "--cert", (_dev / "server.crt").string(),
                                              "--key", (_dev / "server.key").string(),
                                              "--secret-file", (_dev / "signing-secret").string(),
                                              "--store", _store,
                                              "--max-connections", std::to_string(_options.hold + _options.clients + 64)};
        if (_options.serverThreads > 0) {
            arguments.push_back("--threads");
            arguments.push_back(std::to_string(_options.serverThreads));
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, process.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A server restarted mid-run must not inherit the clients' sockets (Asio does not open them
        // close-on-exec): a copy held by the child would keep those connections open for good.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        const int spawned = posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            process.pid = -1;
            return false;
        }
        std::uint16_t port = 0;
        WaitFor(
            [&] {
                const std::string text = ReadWhole(process.log);
                const auto at = text.find("listening on wss://127.0.0.1:");
                if (at == std::string::npos) return false;
                port = static_cast<std::uint16_t>(std::atoi(text.c_str() + at + 29));
                return true;
            },
            15);
        if (port == 0) return false;
        process.port = port;
        return true;
    }

    void Kill(std::size_t p_index) { Stop(processes[p_index], SIGKILL); }

    // Every log written, one per start of each process.
    const std::vector<fs::path>& Logs() const { return _logs; }

    std::vector<Process> processes;

private:
    static void Stop(Process& p_process, int p_signal) {
        if (p_process.pid <= 0) return;
        ::kill(p_process.pid, p_signal);
        int status = 0;
        ::waitpid(p_process.pid, &status, 0);
        p_process.pid = -1;
    }

    const Options& _options;
    fs::path _dev;
    std::string _store;
    fs::path _folder;
    std::vector<fs::path> _logs;
};

// From the servers' "[Request] peer user=U NAME id=N -> ANSWER ..." lines: how often each request
// (user and id) of the load's name was carried out (answered other than "skipped"), and how often
// one was answered "skipped".
struct ServerSideCount {
    std::size_t carriedOut = 0;
    std::size_t skipped = 0;
    std::size_t carriedOutTwice = 0;
    std::map<std::string, int> closedByServer;  // reason of every connection the server closed itself
};

ServerSideCount CountServerAnswers(const std::vector<fs::path>& p_logs, const std::string& p_request) {
    std::map<std::pair<std::string, std::string>, int> done;
    ServerSideCount count;
    const std::string named = " " + p_request + " id=";
    for (const fs::path& log : p_logs) {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            if (const auto closed = line.find("ended: closed by the server "); closed != std::string::npos) {
                ++count.closedByServer[line.substr(closed + 28)];
                continue;
            }
            const auto request = line.find("[Request] ");
            const auto user = line.find(" user=", request);
            const auto name = line.find(named, user);
            const auto arrow = line.find(" -> ", name);
            if (request == std::string::npos || user == std::string::npos || name == std::string::npos ||
                arrow == std::string::npos) {
                continue;
            }
            if (line.compare(arrow + 4, 7, "skipped") == 0) {
                ++count.skipped;
                continue;
            }
            const std::string who = line.substr(user + 6, line.find(' ', user + 6) - (user + 6));
            const std::string id = line.substr(name + named.size(), arrow - (name + named.size()));
            if (++done[{who, id}] == 2) ++count.carriedOutTwice;
            ++count.carriedOut;
        }
    }
    return count;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--clients") options.clients = std::clamp(std::atoi(value), 1, 5000);
        else if (name == "--seconds") options.seconds = std::clamp(std::atof(value), 1.0, 120.0);
        else if (name == "--hold") options.hold = std::clamp(std::atoi(value), 0, 18000);
        else if (name == "--threads") options.threads = std::clamp(std::atoi(value), 1, 64);
        else if (name == "--server-threads") options.serverThreads = std::clamp(std::atoi(value), 1, 64);
        else if (name == "--server") options.server = value;
        else if (name == "--request") options.request = value;
        else if (name == "--servers") options.servers = std::clamp(std::atoi(value), 1, 8);
        else if (name == "--store") options.store = value;
        else if (name == "--kill-after") options.killAfter = std::clamp(std::atof(value), 0.0, 120.0);
        else if (name == "--window") options.window = std::clamp(std::atoi(value), 1, 1000);
        else if (name == "--lose-every") options.loseEvery = std::clamp(std::atoi(value), 0, 1000000);
        else std::fprintf(stderr, "decant_server_load: unknown option %s\n", name.c_str());
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::puts("usage: decant_server_load [--clients 200] [--seconds 10] [--hold 2000] [--threads 4]\n"
                  "                          [--server-threads N] [--server PATH] [--request club_help]\n"
                  "                          [--servers 1] [--store sqlite|postgresql] [--kill-after S]\n"
                  "                          [--lose-every K] [--window 1]\n"
                  "decant-server under load and faults on loopback; every request id must be answered exactly\n"
                  "once (see bench/Server/ServerLoad.cpp and scripts/load-test.sh). Exit 0 passed, 1 failed,\n"
                  "2 bad setup, 3 PostgreSQL asked for and not installed.");
        return 0;
    }
    const Options options = ParseOptions(argc, argv);
    if (options.loseEvery > 0 && IsRead(options.request)) {
        std::fprintf(stderr, "decant_server_load: --lose-every needs a request the server claims, not %s\n",
                     options.request.c_str());
        return 2;
    }
    if (options.store != "sqlite" && options.store != "postgresql") {
        std::fprintf(stderr, "decant_server_load: --store is sqlite or postgresql\n");
        return 2;
    }
    // Both ends hold a descriptor per connection: take what the hard limit allows (the servers
    // inherit it).
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const rlim_t needed = static_cast<rlim_t>(options.hold + options.clients) + 256;
    if (limit.rlim_cur < needed) {
        std::fprintf(stderr, "decant_server_load: %d connections need %llu descriptors, the limit is %llu\n",
                     options.hold + options.clients, static_cast<unsigned long long>(needed),
                     static_cast<unsigned long long>(limit.rlim_cur));
        return 2;
    }
    const char* devDir = std::getenv("DECANT_DEV_DIR");
    const fs::path dev = devDir ? fs::path(devDir) : fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/") / ".local/share/decant-dev";
    if (!fs::exists(dev / "server.crt") || !fs::exists(dev / "signing-secret")) {
        std::fprintf(stderr, "decant_server_load: no development credentials in %s: run scripts/dev-credentials.sh\n",
                     dev.c_str());
        return 2;
    }

    Shared shared;
    shared.request = options.request;
    shared.loseEvery = options.loseEvery;
    shared.window = options.window;
    {
        std::ifstream in(dev / "signing-secret");
        std::getline(in, shared.secret);
    }
    try {
        shared.tls = DecantTls::ClientContext((dev / "ca.crt").string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "decant_server_load: %s\n", e.what());
        return 2;
    }

    const fs::path folder = fs::temp_directory_path() / ("decant-server-load-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string store = "sqlite:" + (folder / "load.sqlite3").string();
    if (options.store == "postgresql") {
        std::string whyNot;
        const ServerTests::PostgresCluster* cluster = ServerTests::PostgresCluster::Get(whyNot);
        if (!cluster) {
            std::printf("decant_server_load: no PostgreSQL store: %s\n", whyNot.c_str());
            fs::remove_all(folder);
            return 3;
        }
        store = "postgresql:" + cluster->NewDatabase();
    }

    bool passed = true;
    const auto check = [&passed](bool p_condition, const char* p_what) {
        if (!p_condition) {
            std::printf("FAILED: %s\n", p_what);
            passed = false;
        }
    };

    {
        ServerFleet fleet(options, dev, store, folder);
        for (int i = 0; i < options.servers; ++i) {
            if (!fleet.Start(static_cast<std::size_t>(i), 0)) {
                std::fprintf(stderr, "decant_server_load: decant-server did not start (%s)\n",
                             fleet.processes.back().log.c_str());
                return 1;
            }
            shared.ports.push_back(fleet.processes.back().port);
        }
        std::printf("%d decant-server process(es) on 127.0.0.1 port(s)", options.servers);
        for (const std::uint16_t port : shared.ports) std::printf(" %u", port);
        std::printf(", %s store; client threads %d; descriptor limit %llu\n", options.store.c_str(), options.threads,
                    static_cast<unsigned long long>(limit.rlim_cur));

        asio::io_context io;
        auto work = asio::make_work_guard(io);
        std::vector<std::thread> threads;
        for (int i = 0; i < options.threads; ++i) threads.emplace_back([&io] { io.run(); });

        const auto memory = [&](const char* p_when) {
            std::printf("memory: first server resident %.1f MB %s\n", ResidentMegabytes(fleet.processes.front().pid), p_when);
        };
        memory("before any client");

        // 1. Connections held open at once (on the first server).
        if (options.hold > 0) {
            std::vector<std::shared_ptr<HeldConnection>> held;
            const auto started = Clock::now();
            for (int i = 0; i < options.hold; ++i) {
                held.push_back(std::make_shared<HeldConnection>(io, shared));
                held.back()->Start();
            }
            WaitFor([&] { return shared.finished.load() >= options.hold; }, 60);
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            std::printf("held open: %d of %d connections open and answering at once (%d failed), opened in %.2f s\n",
                        shared.ready.load(), options.hold, shared.failed.load(), seconds);
            check(shared.ready.load() == options.hold, "every held connection answered");
            memory("with every held connection open");
            for (auto& connection : held) connection->Close();
            WaitFor([] { return false; }, 1.0);  // let the closes go out
            held.clear();
            WaitFor([&] { return ServerSideConnections(fleet.processes.front().port) == 0; }, 10);
            WaitFor([] { return false; }, 0.5);  // the server's own clean-up after its last close
            memory("once the held connections are closed");
            shared.ready = 0;
            shared.failed = 0;
            shared.finished = 0;
        }

        // 2. Queued requests under load. Every client registers and authenticates first; the
        // measured period starts when all are in.
        std::vector<std::shared_ptr<QueueClient>> clients;
        for (int i = 0; i < options.clients; ++i) clients.push_back(std::make_shared<QueueClient>(io, shared, i));
        const auto joinStart = Clock::now();
        for (auto& client : clients) client->Start();
        WaitFor([&] { return shared.ready.load() + shared.failed.load() >= options.clients; }, 60);
        const double joinSeconds = std::chrono::duration<double>(Clock::now() - joinStart).count();
        const auto loadStart = Clock::now();
        const auto loadLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
        shared.loadEnd = loadStart + loadLength;
        shared.go = true;
        std::printf("load: %d clients registered and authenticated in %.2f s (%d failed)\n", shared.ready.load(),
                    joinSeconds, shared.failed.load());

        double downMs = -1;
        if (options.killAfter > 0 && options.killAfter < options.seconds) {
            std::this_thread::sleep_until(loadStart + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(options.killAfter)));
            const int openBefore = shared.open.load();
            const auto killed = Clock::now();
            fleet.Kill(0);
            const bool restarted = fleet.Start(0, shared.ports[0]);
            downMs = std::chrono::duration<double, std::milli>(Clock::now() - killed).count();
            std::printf("fault: SIGKILL of server 1 at %.1f s with %d connections open; restarted on port %u in %.0f ms\n",
                        options.killAfter, openBefore, shared.ports[0], downMs);
            check(restarted, "the killed server started again on its port");
        }

        // The load ends at loadEnd; then every client drains its queue (bounded).
        const bool drained = WaitFor([&] { return shared.finished.load() >= options.clients; }, options.seconds + 40);
        const double loadSeconds = std::chrono::duration<double>(shared.loadEnd - loadStart).count();
        if (!drained) {
            for (auto& client : clients) client->Stop();
        }
        WaitFor([&] { return shared.open.load() == 0 && shared.closing.load() == 0; }, 10);
        work.reset();
        io.stop();
        for (std::thread& thread : threads) thread.join();

        // 3. The count.
        std::vector<double> latencies;
        std::size_t requests = 0, answered = 0, skipped = 0, unanswered = 0, lostSkipped = 0;
        ClientCounts total;
        for (const auto& client : clients) {
            const ClientCounts& counts = client->Counts();
            latencies.insert(latencies.end(), counts.latencies.begin(), counts.latencies.end());
            total.reconnects += counts.reconnects;
            total.resends += counts.resends;
            total.lateSkipped += counts.lateSkipped;
            total.duplicates += counts.duplicates;
            total.unexpected += counts.unexpected;
            total.lostInFlight += counts.lostInFlight;
            for (const QueuedRequest& request : client->Queue()) {
                ++requests;
                if (!request.answered) {
                    ++unanswered;
                    continue;
                }
                ++answered;
                if (request.skipped) ++skipped;
                if (request.answerLost && request.skipped) ++lostSkipped;
            }
        }
        std::sort(latencies.begin(), latencies.end());
        std::printf("load: %d concurrent clients over %d server(s), peak %d connections open; %zu %s requests queued in %.2f s\n",
                    options.clients, options.servers, shared.peakOpen.load(), requests, options.request.c_str(), loadSeconds);
        std::printf("      %.0f requests/s; latency ms (first sends): p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n",
                    static_cast<double>(requests) / loadSeconds, Percentile(latencies, 0.50), Percentile(latencies, 0.90),
                    Percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back());
        std::printf("count: %zu ids, %zu with exactly one outcome (%zu of them \"skipped\"), %zu without; %d answers for an "
                    "id already answered (%d of them \"skipped\"), %d unexpected\n",
                    requests, answered, skipped, unanswered, total.duplicates + total.lateSkipped, total.lateSkipped,
                    total.unexpected);
        std::printf("faults: %d reconnects, %d resent requests, %d answers lost in flight of which %zu replays came back "
                    "\"skipped\"\n",
                    total.reconnects, total.resends, total.lostInFlight, lostSkipped);
        check(shared.failed.load() == 0, "every client registered and authenticated");
        check(drained, "every client drained its queue before the deadline");
        check(unanswered == 0, "no request id left without an answer");
        check(total.duplicates == 0, "no second answer for an answered id");
        check(total.unexpected == 0, "no answer for an unknown id or of the wrong kind");
        check(lostSkipped == static_cast<std::size_t>(total.lostInFlight),
              "every replay of a request whose answer was lost came back \"skipped\"");
        check(requests > 0, "requests were sent");
        if (options.killAfter > 0) check(total.reconnects > 0, "clients reconnected after the kill");

        if (!IsRead(options.request)) {
            const ServerSideCount server = CountServerAnswers(fleet.Logs(), options.request);
            std::printf("servers' logs: %zu carried out, %zu answered \"skipped\", %zu carried out twice\n",
                        server.carriedOut, server.skipped, server.carriedOutTwice);
            for (const auto& [reason, times] : server.closedByServer) {
                std::printf("servers closed %d connections: %s\n", times, reason.c_str());
            }
            check(server.closedByServer.empty(), "no server closed a client's connection");
            check(server.carriedOutTwice == 0, "no request carried out twice by the servers");
            check(server.carriedOut >= answered - skipped, "the servers logged every carried-out request");
        }

        // Every client has closed its connection: no server may still hold one (a leak).
        for (const ServerFleet::Process& process : fleet.processes) {
            int held = 0;
            WaitFor([&] { return (held = ServerSideConnections(process.port)) == 0; }, 10);
            std::printf("server on port %u: %d connections still held after the load\n", process.port, held);
            check(held == 0, "the server closed every connection");
        }
        if (options.killAfter == 0) {
            WaitFor([] { return false; }, 0.5);
            memory("after the load, every connection closed");
        }
    }
    std::printf("%s\n", passed ? "PASSED" : "FAILED");
    if (passed) {
        fs::remove_all(folder);
    } else {
        std::printf("server logs kept in %s\n", folder.c_str());
    }
    return passed ? 0 : 1;
}
