/*
 * Makes keys, certificates and a signing secret on disk by running openssl in a shell, and hands
 * out throwaway folders. The first call of Get runs Make and registers the removal of its folder
 * at process exit; later calls return the same object, so its users share those files. A
 * TemporaryFolder instead belongs to one owner and is deleted with it.
 */
#include "TestCredentials.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace ServerTests {
namespace {

// The text goes through the shell, so callers quote their own paths. Output is discarded; a
// non-zero status becomes an exception that names the command.
void Run(const std::string& p_command) {
    if (std::system((p_command + " >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("test credentials: command failed: " + p_command);
    }
}

void MakeCa(const std::filesystem::path& p_folder, const std::string& p_name) {
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 -days 30 -subj '/CN=" +
        p_name + "' -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign,cRLSign'" +
        " -keyout '" + (p_folder / (p_name + ".key")).string() + "' -out '" + (p_folder / (p_name + ".crt")).string() +
        "'");
}

TestCredentials Make() {
    static std::atomic<int> counter{0};
    TestCredentials credentials;
    credentials.folder = std::filesystem::temp_directory_path() /
                         ("decant-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // A process id can be reused, so a folder of the same name may be left from an earlier run.
    std::filesystem::remove_all(credentials.folder);
    std::filesystem::create_directories(credentials.folder);
    const std::filesystem::path& f = credentials.folder;
    MakeCa(f, "ca");
    MakeCa(f, "other-ca");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // openssl reads it below.
    std::ofstream(f / "server.ext") << "basicConstraints=critical,CA:FALSE\n"
                                       "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                       "extendedKeyUsage=serverAuth\n"
                                       "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\n";
    // Opens a single quote that each use closes after the file name: dir + "server.key'" gives one
    // quoted path.
    const std::string dir = "'" + f.string() + "/";
    Run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 -subj /CN=localhost -keyout " +
        dir + "server.key' -out " + dir + "server.csr'");
    Run("openssl x509 -req -in " + dir + "server.csr' -CA " + dir + "ca.crt' -CAkey " + dir +
        "ca.key' -CAcreateserial -CAserial " + dir + "ca.srl' -days 30 -sha256 -extfile " + dir +
        "server.ext' -out " + dir + "server.crt'");
    credentials.caFile = f / "ca.crt";
    credentials.otherCaFile = f / "other-ca.crt";
    credentials.certificateFile = f / "server.crt";
    credentials.keyFile = f / "server.key";
    credentials.secretFile = f / "signing-secret";
    credentials.secret = "Test-Secret_0123456789ab";  // 24 printable characters
    // The file ends in a newline that the secret member does not have.
    std::ofstream(credentials.secretFile) << credentials.secret << "\n";
    return credentials;
}

}  // namespace

// Kept apart from the credentials object, which is gone by the time exit handlers run.
static const char* g_folderToRemove = nullptr;

const TestCredentials& TestCredentials::Get() {
    static const TestCredentials credentials = [] {
        TestCredentials made = Make();
        g_folderToRemove = strdup(made.folder.c_str());
        // Registered while the static is still being initialised, so at exit this handler runs
        // after that object's destructor.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(g_folderToRemove, ignored);
        });
        return made;
    }();
    return credentials;
}

TemporaryFolder::TemporaryFolder() {
    static std::atomic<int> counter{0};
    _path = std::filesystem::temp_directory_path() /
            ("decant-server-tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

// The error_code overload is used because an exception leaving a destructor would end the process.
TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace ServerTests
