/*
 * Makes a private PostgreSQL cluster by running initdb and pg_ctl through the shell, then hands
 * out databases in it. The first Get runs StartCluster and registers StopCluster for process exit;
 * later calls read the result kept in g_cluster. A failed start is kept as well, so it is reported
 * again and not retried. NewDatabase needs a cluster that Get returned, since it connects through
 * that cluster's socket folder.
 */
#include "PostgresCluster.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace ServerTests {
namespace {

namespace fs = std::filesystem;

// Takes the last folder in path order, so with 15 and 16 installed it gives 16/bin. If
// /usr/lib/postgresql does not exist, the error code makes the loop run zero times and the result
// is empty.
std::string FindBinaries() {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        if (fs::exists(entry.path() / "bin" / "initdb") && fs::exists(entry.path() / "bin" / "pg_ctl")) {
            found.push_back(entry.path() / "bin");
        }
    }
    if (found.empty()) return {};
    std::sort(found.begin(), found.end());
    return found.back().string();
}

struct Cluster {
    PostgresCluster cluster;
    std::string binaries;
    std::string folder;
    std::string asUser;  // "runuser -u nobody -- " when running as root
    bool running = false;
    std::string whyNot;
};

// Single quotes keep the shell from splitting or expanding the text, which must hold no single
// quote itself.
std::string Quote(const std::string& p_text) { return "'" + p_text + "'"; }

Cluster* g_cluster = nullptr;

void StopCluster() {
    if (!g_cluster) return;
    if (g_cluster->running) {
        // -w waits until the server has ended, so that it no longer uses the folder removed below.
        const std::string stop = g_cluster->asUser + Quote(g_cluster->binaries + "/pg_ctl") + " -D " +
                                 Quote(g_cluster->folder + "/data") + " -m immediate -w stop >/dev/null 2>&1";
        [[maybe_unused]] const int ignored = std::system(stop.c_str());
    }
    std::error_code error;
    fs::remove_all(g_cluster->folder, error);
}

Cluster* StartCluster() {
    auto* made = new Cluster();
    made->binaries = FindBinaries();
    if (made->binaries.empty()) {
        made->whyNot = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb): apt-get install postgresql";
        return made;
    }
    made->folder = (fs::temp_directory_path() / ("decant-pg-" + std::to_string(::getpid()))).string();
    // An earlier process with the same id may have left its folder, and initdb refuses a data
    // folder that is not empty.
    fs::remove_all(made->folder);
    fs::create_directories(made->folder + "/socket");
    if (::geteuid() == 0) {
        // PostgreSQL refuses to run as root: the cluster belongs to nobody.
        made->asUser = "runuser -u nobody -- ";
        if (std::system(("chown -R nobody " + Quote(made->folder)).c_str()) != 0) {
            made->whyNot = "cannot hand " + made->folder + " to the user nobody";
            return made;
        }
    }
    const std::string data = made->folder + "/data";
    const std::string initdb = made->asUser + Quote(made->binaries + "/initdb") + " -D " + Quote(data) +
                               " -A trust -U decant -E UTF8 --locale=C --no-sync >" + Quote(made->folder + "/initdb.log") +
                               " 2>&1";
    if (std::system(initdb.c_str()) != 0) {
        made->whyNot = "initdb failed, see " + made->folder + "/initdb.log";
        return made;
    }
    // -w returns once the server accepts connections, so NewDatabase can connect at once. With
    // fsync off a crash may lose data, which does not matter in a folder deleted at exit.
    const std::string start = made->asUser + Quote(made->binaries + "/pg_ctl") + " -D " + Quote(data) + " -l " +
                              Quote(made->folder + "/server.log") + " -o " +
                              Quote("-k " + made->folder + "/socket -c listen_addresses= -c fsync=off") +
                              " -w start >/dev/null 2>&1";
    if (std::system(start.c_str()) != 0) {
        made->whyNot = "pg_ctl start failed, see " + made->folder + "/server.log";
        return made;
    }
    made->running = true;
    made->cluster.socketFolder = made->folder + "/socket";
    return made;
}

}  // namespace

const PostgresCluster* PostgresCluster::Get(std::string& p_whyNot) {
    static std::once_flag once;
    std::call_once(once, [] {
        g_cluster = StartCluster();
        std::atexit(StopCluster);
    });
    p_whyNot = g_cluster->whyNot;
    return g_cluster->running ? &g_cluster->cluster : nullptr;
}

// The counter gives store_test_1, store_test_2 and so on, also across threads. CREATE DATABASE has
// to be sent from an existing database, hence the connection to postgres.
std::string PostgresCluster::NewDatabase() const {
    static std::atomic<int> counter{0};
    const std::string name = "store_test_" + std::to_string(++counter);
    const std::string admin = "host=" + socketFolder + " user=" + user + " dbname=postgres";
    PGconn* connection = PQconnectdb(admin.c_str());
    if (PQstatus(connection) == CONNECTION_OK) PQclear(PQexec(connection, ("CREATE DATABASE " + name).c_str()));
    PQfinish(connection);
    return "host=" + socketFolder + " user=" + user + " dbname=" + name;
}

}  // namespace ServerTests
