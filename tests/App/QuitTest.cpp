// The built game as a whole process, quit in each state its backend can be in: unreachable, stuck in
// the handshake, its certificate refused, connected, a request in flight, the server killed. The
// window (on SDL's dummy driver) is quit the way a desktop quits it: SIGTERM, which SDL turns into
// the window's quit event. Every run must exit 0, promptly, and tell a backend still connected that
// it is going away (close code 1001) instead of dropping the connection.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Runtime/BuildSettings.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/ScriptedWssPeer.h"
#include "Support/ServerProcess.h"
#include "Support/TestCertificates.h"

// POSIX leaves this declaration to the program. The child's environment is copied from it.
extern char** environ;

using namespace TestSupport;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, so a log the game has not created yet just
// looks like one without the wanted line.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// build/decant with its log in a file, on its own data directory and backend URL.
class GameProcess {
public:
    // Extra options go after the data directory. A failed start is not thrown but kept as a _pid
    // of -1, which Started() reports.
    GameProcess(const fs::path& folder, const std::string& backendUrl, std::vector<std::string> options = {})
        : _log(folder / "decant.log") {
        // Needed before the spawn: the child opens its log in this folder and would not start
        // without it.
        fs::create_directories(folder / "data");
        std::vector<std::string> args = {DECANT_BINARY_DIR "/decant", "--data-dir", (folder / "data").string()};
        args.insert(args.end(), options.begin(), options.end());
        // These three are set first and then left out of the inherited copy below, so each name
        // occurs once and the test's value is the one the game sees.
        std::vector<std::string> env = {"DECANT_BACKEND_URL=" + backendUrl, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // rfind with position 0 can only match at the start, so this asks whether the entry
            // begins with the name.
            if (entry.rfind("DECANT_BACKEND_URL=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
                entry.rfind("SDL_AUDIODRIVER=", 0) != 0) {
                env.push_back(entry);
            }
        }
        // Both arrays point into the strings of args and env, so those vectors must not change
        // from here until the spawn. The null at the end of each is how posix_spawn finds its
        // length.
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The order matters: stdout is opened on the log first and stderr then made a copy of it.
        // The other way round, stderr would stay on the test's own output. Sharing one open file
        // also keeps the two streams from overwriting each other.
        posix_spawn_file_actions_addopen(&actions, 1, _log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // posix_spawn returns the error number instead of setting errno, and after a failure the
        // pid it leaves is unspecified, hence the explicit -1.
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A failed ASSERT leaves the test with the game still running. It is killed here, and the wait
    // collects it so that no zombie stays behind. After WaitForExit has seen the end, _pid is -1
    // and nothing is left to do.
    ~GameProcess() {
        if (_pid <= 0) return;
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }

    bool Started() const { return _pid > 0; }
    std::string LogText() const { return ReadText(_log); }
    // Reads the whole log again every 10 ms until the fragment appears. If the game ends first,
    // the log is read once more, because its last lines may have come after the previous look;
    // waiting out the timeout would gain nothing.
    bool WaitForLog(const std::string& fragment, std::chrono::milliseconds timeout = 10s) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (LogText().find(fragment) != std::string::npos) return true;
            if (_pid <= 0 || waitpid(_pid, nullptr, WNOHANG) != 0) return LogText().find(fragment) != std::string::npos;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    struct Exit {
        bool exited = false;  // false: still running at the bound, or killed by a signal
        int code = -1;
        int signal = 0;
        double seconds = 0;   // from Quit() (or from the wait's start) to the exit
    };
    // Only for a game that has started and not yet been waited for: with a _pid of -1, kill would
    // signal every process this user may signal. The time is taken before the signal, so the
    // measured span covers the whole quit.
    void Quit() {
        _quitAt = std::chrono::steady_clock::now();
        kill(_pid, SIGTERM);
    }
    // The bound runs from this call, but the seconds run from Quit() if there was one.
    Exit WaitForExit(std::chrono::milliseconds bound = 20s) {
        const auto start = _quitAt.value_or(std::chrono::steady_clock::now());
        const auto end = std::chrono::steady_clock::now() + bound;
        Exit result;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            // With WNOHANG, waitpid gives 0 while the game runs and its pid once it has ended.
            // That also frees the pid for reuse by the system, so it is forgotten at once;
            // otherwise the destructor could kill an unrelated process.
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                result.exited = WIFEXITED(status);
                // The exit code means something only after a normal exit, and the signal number
                // only after a death by signal, so each is read behind its own test.
                result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return result;
            }
            std::this_thread::sleep_for(2ms);
        }
        // Still running at the bound: exited is false and signal is 0, which tells a hang from a
        // kill.
        return result;
    }

private:
    fs::path _log;
    pid_t _pid = -1;
    std::optional<std::chrono::steady_clock::time_point> _quitAt;
};

// The certificate the game trusts: the development server's, beside the build's CA file.
std::optional<PemPair> TrustedServerCertificate() {
    // Both files are needed; without either one the callers skip their test instead of failing it.
    const fs::path dir = fs::path(Platform::BuildSettings::kBackendCaFile).parent_path();
    if (!fs::exists(dir / "server.crt") || !fs::exists(dir / "server.key")) return std::nullopt;
    return PemPair{ReadText(dir / "server.crt"), ReadText(dir / "server.key")};
}

// Cut off before the True or False that ends the line, so it matches whether or not the game got a
// connection. Tests that need one wait for the longer text with True.
constexpr const char* kStartUpDone = "[APIManager] At this point IsConnected";
// A hang guard only: the figure a quit takes is measured in bench/README.md.
constexpr double kPromptExitSeconds = 5.0;

struct QuitFixture : ::testing::Test {
    ScopedDataDirectory dir;

    // WaitForExit's own bound of 20 s is longer than the limit here, so a slow quit is told from a
    // hang. An exit with code 0 after 7 s fails only the time check; a game still running at 20 s
    // fails the first two, its seconds being left at 0.
    void ExpectCleanPromptExit(GameProcess& game, const std::string& what) {
        game.Quit();
        const GameProcess::Exit exit = game.WaitForExit();
        EXPECT_TRUE(exit.exited) << what << ": signal " << exit.signal << "\n" << game.LogText();
        EXPECT_EQ(exit.code, 0) << what;
        EXPECT_LT(exit.seconds, kPromptExitSeconds) << what;
    }
};

}  // namespace

TEST_F(QuitFixture, HeadlessAutoplayWithTheBackendUnreachableExitsZero) {
    // No quit is sent: the run has to end by itself after its one level, so only the exit and its
    // code are checked, not the time.
    GameProcess game(dir.Path() / "game", "wss://127.0.0.1:1/", {"--headless", "--autoplay", "--levels", "1"});
    ASSERT_TRUE(game.Started());
    const GameProcess::Exit exit = game.WaitForExit();
    EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << game.LogText();
    EXPECT_EQ(exit.code, 0);
}

TEST_F(QuitFixture, AWindowQuitWithoutAConnectionExitsZeroWhateverStoppedIt) {
    // The certificates carry the right host names, so the authority that issued them is the only
    // thing left for the game to refuse.
    TestCertificateAuthority stranger("Not the game's CA");
    ScriptedWssPeer refusedCertificate(stranger.IssueServerCertificate({"localhost", "127.0.0.1"}));
    ScriptedWssPeer stuck(stranger.IssueServerCertificate({"localhost", "127.0.0.1"}));
    stuck.SetAcceptMode(PeerAcceptMode::StallTls);
    struct Case {
        std::string name;
        std::string url;
        std::string quitAfter;  // a log line of the game
    };
    // The stuck case waits for the line about connecting, not for the end of start-up, so that the
    // quit arrives while the handshake is still open.
    const std::vector<Case> cases = {
        {"unreachable", "wss://127.0.0.1:1/", kStartUpDone},
        {"certificate refused", refusedCertificate.Url(), kStartUpDone},
        {"stuck in the handshake", stuck.Url(), "[WebSocketManager] Connecting to"},
    };
    // Each game is gone before the next one starts, and each has a folder named after its case, so
    // no log or saved data carries over.
    for (const Case& c : cases) {
        GameProcess game(dir.Path() / c.name, c.url);
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(game.WaitForLog(c.quitAfter)) << c.name << "\n" << game.LogText();
        ExpectCleanPromptExit(game, c.name);
    }
    // Nothing may be sent to a server whose certificate was refused, not even a first request.
    EXPECT_TRUE(refusedCertificate.Received().empty());
}

#ifdef DECANT_SERVER_EXECUTABLE

TEST_F(QuitFixture, AWindowQuitWhileConnectedClosesCleanlyAndAfterTheServerIsKilledStillExitsZero) {
    const std::optional<PemPair> certificate = TrustedServerCertificate();
    // The game would refuse a server with another certificate, and the connected state could not
    // be reached.
    if (!certificate) GTEST_SKIP() << "no development server certificate beside " << Platform::BuildSettings::kBackendCaFile;
    ServerProcess server(DECANT_SERVER_EXECUTABLE, dir.Path() / "server", *certificate, DECANT_SIGNING_SECRET_FILE);
    ASSERT_TRUE(server.Running()) << server.LogText();

    {
        GameProcess game(dir.Path() / "connected", server.Url());
        ASSERT_TRUE(game.WaitForLog("[APIManager] At this point IsConnected True")) << game.LogText();
        ExpectCleanPromptExit(game, "connected");
        // The server is a process of its own and may log the end of the connection after the game
        // has exited, so its log gets up to 3 s to catch up.
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (server.LogText().find("ended: ") == std::string::npos && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(10ms);
        }
        // Both lines count: the end must be logged as the client's close, and there must be no
        // trace of a stream that was cut off.
        EXPECT_NE(server.LogText().find("ended: closed by the client"), std::string::npos) << server.LogText();
        EXPECT_EQ(server.LogText().find("stream truncated"), std::string::npos) << server.LogText();
    }

    // The same server goes on to serve a second game, which has a fresh folder.
    GameProcess game(dir.Path() / "server killed", server.Url());
    ASSERT_TRUE(game.WaitForLog("[APIManager] At this point IsConnected True")) << game.LogText();
    server.Kill();
    // The quit must come after the game has noticed the loss, or this would only repeat the
    // connected case. The fragment has to match the game's log letter for letter, odd spelling
    // included.
    ASSERT_TRUE(game.WaitForLog("[APIManager][WenSocketError]")) << game.LogText();
    ExpectCleanPromptExit(game, "server killed");
}

#endif

TEST_F(QuitFixture, AWindowQuitWithARequestInFlightSaysGoingAway) {
    const std::optional<PemPair> certificate = TrustedServerCertificate();
    if (!certificate) GTEST_SKIP() << "no development server certificate beside " << Platform::BuildSettings::kBackendCaFile;
    ScriptedWssPeer peer(*certificate);
    // Registers the player and then never answers: the start-up's user_reload stays in flight.
    peer.SetResponder([](const std::string& text) {
        // The quotes are part of the search, so only the whole name matches, not a longer one that
        // contains it.
        if (text.find("\"user_register\"") != std::string::npos) {
            return std::vector{PeerReply::Text(R"({"response":"user_register","user_id":"u-1","access_token":"t-1"})")};
        }
        if (text.find("\"user_auth\"") != std::string::npos) {
            return std::vector{PeerReply::Text(R"({"response":"user_auth","update_available":0})")};
        }
        // No replies. The type is written out because every return of the lambda must have the
        // same one.
        return std::vector<PeerReply>{};
    });
    GameProcess game(dir.Path() / "in flight", peer.Url());
    // Asks the peer, not the game's log: once user_reload has arrived there, it has surely been
    // sent and is still unanswered.
    ASSERT_TRUE(peer.WaitFor([](const std::vector<std::string>& received) {
        for (const std::string& text : received) {
            if (text.find("\"user_reload\"") != std::string::npos) return true;
        }
        return false;
    }, 10s)) << game.LogText();
    ExpectCleanPromptExit(game, "a request in flight");
    // The peer may read the close frame a little after the game has exited, hence the wait.
    ASSERT_TRUE(peer.WaitForCloseCodes(1, 2s)) << game.LogText();
    // Comparing the whole list also rules out a second close or another code beside it.
    EXPECT_EQ(peer.CloseCodesReceived(), (std::vector<std::uint16_t>{1001}));
    // The unanswered request waits in the queue file for the next run.
    EXPECT_NE(ReadText(dir.Path() / "in flight" / "data" / "Requests" / "requests_queue.drux").find("user_reload"), std::string::npos);
}
