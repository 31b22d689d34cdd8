// decant-server's benchmark on loopback. Starts the decant-server executable (development
// credentials of scripts/dev-credentials.sh, a fresh SQLite store in a temporary folder, a free
// port on 127.0.0.1), then measures:
//   1. held open: --hold connections opened together (TLS and WebSocket handshakes), each answering
//      one "hello" while all of them stay open;
//   2. load: --clients concurrent players, each on its own connection: register, authenticate, then
//      --request requests back to back (each a new signed envelope) for --seconds; requests per
//      second and latency percentiles over all of them. "user_reload" (the default) is a read;
//      any other name (answered request_not_found) is claimed in the store, which measures its
//      write path.
//
//   decant_server_load [--clients 200] [--seconds 10] [--hold 2000] [--threads 4]
//                      [--server-threads N] [--server PATH] [--request user_reload]
//
// Bounded in count and time: every phase has a deadline and the tool stops the server at the end.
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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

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

struct Options {
    int clients = 200;
    double seconds = 10;
    int hold = 2000;
    int threads = 4;
    int serverThreads = 0;
    std::string server = DECANT_SERVER_EXECUTABLE;
    std::string request = "user_reload";
};

struct Shared {
    ssl::context tls{ssl::context::tls_client};
    std::string secret;
    std::uint16_t port = 0;
    Clock::time_point loadEnd;
    std::atomic<int> ready{0};
    std::atomic<int> failed{0};
    std::atomic<int> finished{0};
    std::atomic<bool> go{false};  // the measured period has begun
    std::string request;          // what the load sends
};

// One client connection driven as a chain of asynchronous steps.
class Client : public std::enable_shared_from_this<Client> {
public:
    enum class Mode { Hold, Load };
    Client(asio::io_context& p_io, Shared& p_shared, Mode p_mode)
        : _shared(p_shared), _mode(p_mode), _ws(asio::make_strand(p_io), p_shared.tls), _timer(_ws.get_executor()) {}

    void Start() {
        _ws.next_layer().set_verify_callback(ssl::host_name_verification("localhost"));
        SSL_set_tlsext_host_name(_ws.next_layer().native_handle(), "localhost");
        beast::get_lowest_layer(_ws).expires_after(std::chrono::seconds(30));
        beast::get_lowest_layer(_ws).async_connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), _shared.port),
            [self = shared_from_this()](beast::error_code p_error) {
                if (p_error) return self->Fail();
                beast::error_code ignored;
                beast::get_lowest_layer(self->_ws).socket().set_option(tcp::no_delay(true), ignored);
                self->_ws.next_layer().async_handshake(ssl::stream_base::client, [self](beast::error_code p_tlsError) {
                    if (p_tlsError) return self->Fail();
                    beast::get_lowest_layer(self->_ws).expires_never();
                    self->_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
                    self->_ws.async_handshake("localhost", "/", [self](beast::error_code p_wsError) {
                        if (p_wsError) return self->Fail();
                        self->Opened();
                    });
                });
            });
    }

    void Close() {
        asio::post(_ws.get_executor(), [self = shared_from_this()] {
            self->_ws.async_close(websocket::close_code::normal, [self](beast::error_code) {});
        });
    }

    std::vector<double> latencies;  // milliseconds, load mode

private:
    void Fail() {
        if (_done) return;
        _done = true;
        _shared.failed.fetch_add(1);
        _shared.finished.fetch_add(1);
    }
    void Finish() {
        if (_done) return;
        _done = true;
        _shared.finished.fetch_add(1);
    }

    void Opened() {
        if (_mode == Mode::Hold) {
            Ask(ServerTests::SignedEnvelope("hello", 1, {}, _shared.secret), [this](const Json& p_answer) {
                if (p_answer.value("response", "") != "hello") return Fail();
                _shared.ready.fetch_add(1);
                Finish();  // stays open until the tool closes it
            });
            return;
        }
        Ask(ServerTests::SignedEnvelope("user_register", -1,
                                        {{"platform", "Linux"}, {"device_id", "bench"}, {"language", "English"},
                                         {"app_version", "0.1.0"}},
                                        _shared.secret),
            [this](const Json& p_registered) {
                const std::string user = p_registered.value("user_id", "");
                const std::string token = p_registered.value("access_token", "");
                if (user.empty() || token.empty()) return Fail();
                Ask(ServerTests::SignedEnvelope("user_auth", -1,
                                                {{"user_id", user}, {"access_token", token}, {"app_version", "0.1.0"}},
                                                _shared.secret),
                    [this](const Json& p_auth) {
                        if (p_auth.value("response", "") != "user_auth") return Fail();
                        _shared.ready.fetch_add(1);
                        WaitForGo();
                    });
            });
    }

    void WaitForGo() {
        if (_shared.go.load()) return Reload();
        _timer.expires_after(std::chrono::milliseconds(5));
        _timer.async_wait([self = shared_from_this()](beast::error_code) { self->WaitForGo(); });
    }

    void Reload() {
        if (Clock::now() >= _shared.loadEnd) return Finish();
        const int id = ++_nextId;
        const auto sent = Clock::now();
        Ask(ServerTests::SignedEnvelope(_shared.request, id, {}, _shared.secret), [this, sent, id](const Json& p_answer) {
            const std::string response = p_answer.value("response", "");
            if ((response != _shared.request && response != "error") || p_answer.value("request_id", 0) != id) return Fail();
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            Reload();
        });
    }

    template <typename Then>
    void Ask(std::string p_text, Then p_then) {
        _out = std::move(p_text);
        _ws.text(true);
        _ws.async_write(asio::buffer(_out), [self = shared_from_this(), p_then](beast::error_code p_error, std::size_t) {
            if (p_error) return self->Fail();
            self->_ws.async_read(self->_in, [self, p_then](beast::error_code p_readError, std::size_t) {
                if (p_readError) return self->Fail();
                const Json answer = Json::parse(beast::buffers_to_string(self->_in.data()), nullptr, false);
                self->_in.consume(self->_in.size());
                p_then(answer);
            });
        });
    }

    Shared& _shared;
    Mode _mode;
    websocket::stream<ssl::stream<beast::tcp_stream>> _ws;
    asio::steady_timer _timer;
    beast::flat_buffer _in;
    std::string _out;
    int _nextId = 0;
    bool _done = false;
};

bool WaitFor(const std::function<bool()>& p_condition, double p_seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(p_seconds);
    while (!p_condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

double Percentile(std::vector<double>& p_sorted, double p_share) {
    if (p_sorted.empty()) return 0;
    const auto index = static_cast<std::size_t>(p_share * static_cast<double>(p_sorted.size() - 1) + 0.5);
    return p_sorted[std::min(index, p_sorted.size() - 1)];
}

// The running decant-server child, stopped with SIGTERM when this goes.
struct ServerProcess {
    pid_t pid = -1;
    fs::path folder;
    fs::path log;
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

std::uint16_t StartServer(ServerProcess& p_server, const Options& p_options, const fs::path& p_dev) {
    p_server.folder = fs::temp_directory_path() / ("decant-server-load-" + std::to_string(::getpid()));
    fs::create_directories(p_server.folder);
    p_server.log = p_server.folder / "server.log";
    std::vector<std::string> arguments = {p_options.server,
                                          "--port", "0",
                                          "--cert", (p_dev / "server.crt").string(),
                                          "--key", (p_dev / "server.key").string(),
                                          "--secret-file", (p_dev / "signing-secret").string(),
                                          "--store", "sqlite:" + (p_server.folder / "bench.sqlite3").string(),
                                          "--max-connections", std::to_string(p_options.hold + p_options.clients + 64)};
    if (p_options.serverThreads > 0) {
        arguments.push_back("--threads");
        arguments.push_back(std::to_string(p_options.serverThreads));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, p_server.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&p_server.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        p_server.pid = -1;
        return 0;
    }
    std::uint16_t port = 0;
    WaitFor(
        [&] {
            std::ifstream in(p_server.log);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto at = text.find("listening on wss://127.0.0.1:");
            if (at == std::string::npos) return false;
            port = static_cast<std::uint16_t>(std::atoi(text.c_str() + at + 29));
            return true;
        },
        10);
    return port;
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
        else std::fprintf(stderr, "decant_server_load: unknown option %s\n", name.c_str());
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    // Both ends hold a descriptor per connection: take what the hard limit allows.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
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
    {
        std::ifstream in(dev / "signing-secret");
        std::getline(in, shared.secret);
    }
    shared.tls.set_verify_mode(ssl::verify_peer);
    shared.tls.load_verify_file((dev / "ca.crt").string());

    ServerProcess server;
    shared.port = StartServer(server, options, dev);
    if (shared.port == 0) {
        std::fprintf(stderr, "decant_server_load: decant-server did not start (%s)\n", server.log.c_str());
        return 1;
    }
    std::printf("decant-server on 127.0.0.1:%u; client threads %d\n", shared.port, options.threads);

    asio::io_context io;
    auto work = asio::make_work_guard(io);
    std::vector<std::thread> threads;
    for (int i = 0; i < options.threads; ++i) threads.emplace_back([&io] { io.run(); });

    int exitCode = 0;
    // 1. Connections held open at once.
    if (options.hold > 0) {
        std::vector<std::shared_ptr<Client>> held;
        const auto started = Clock::now();
        for (int i = 0; i < options.hold; ++i) {
            held.push_back(std::make_shared<Client>(io, shared, Client::Mode::Hold));
            held.back()->Start();
        }
        WaitFor([&] { return shared.finished.load() >= options.hold; }, 60);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        std::printf("held open: %d of %d connections open and answering at once (%d failed), opened in %.2f s\n",
                    shared.ready.load(), options.hold, shared.failed.load(), seconds);
        if (shared.ready.load() < options.hold) exitCode = 1;
        for (auto& client : held) client->Close();
        WaitFor([] { return false; }, 1.0);  // let the closes go out
        held.clear();
        shared.ready = 0;
        shared.failed = 0;
        shared.finished = 0;
    }

    // 2. Authenticated requests under load.
    // Every client registers and authenticates first; the measured period starts when all are in.
    std::vector<std::shared_ptr<Client>> clients;
    for (int i = 0; i < options.clients; ++i) clients.push_back(std::make_shared<Client>(io, shared, Client::Mode::Load));
    for (auto& client : clients) client->Start();
    WaitFor([&] { return shared.ready.load() + shared.failed.load() >= options.clients; }, 60);
    const auto loadStart = Clock::now();
    shared.loadEnd = loadStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    shared.go = true;
    WaitFor([&] { return shared.finished.load() >= options.clients; }, options.seconds + 30);
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    for (auto& client : clients) client->Close();
    WaitFor([] { return false; }, 0.5);
    work.reset();
    io.stop();
    for (std::thread& thread : threads) thread.join();

    std::vector<double> all;
    for (const auto& client : clients) all.insert(all.end(), client->latencies.begin(), client->latencies.end());
    std::sort(all.begin(), all.end());
    std::printf("load: %d concurrent authenticated clients (%d failed), %zu %s requests in %.2f s\n", options.clients,
                shared.failed.load(), all.size(), options.request.c_str(), loadSeconds);
    std::printf("      %.0f requests/s; latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n",
                static_cast<double>(all.size()) / loadSeconds, Percentile(all, 0.50), Percentile(all, 0.90),
                Percentile(all, 0.99), all.empty() ? 0.0 : all.back());
    if (shared.failed.load() > 0) exitCode = 1;
    return exitCode;
}
