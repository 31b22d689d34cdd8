// scripts/dev-credentials.sh in a scratch directory: a server certificate left from before, one
// that names its host only as the common name, is remade with the names in subjectAltName (the
// game refuses it otherwise), and a good one is kept as it is.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Support/ScopedDataDirectory.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct DevCredentials {
    fs::path dir;
    int Run() const {
        return Shell("DECANT_DEV_DIR='" + dir.string() + "' bash '" DECANT_SOURCE_DIR "/scripts/dev-credentials.sh' >/dev/null 2>&1");
    }
    std::string Names() const {
        const fs::path out = dir / "names.txt";
        Shell("openssl x509 -in '" + (dir / "server.crt").string() + "' -noout -ext subjectAltName > '" + out.string() + "' 2>&1");
        return ReadText(out);
    }
};

}  // namespace

TEST(DevCredentials, AServerCertificateWithoutSubjectAltNameIsRemadeAndAGoodOneKept) {
    TestSupport::ScopedDataDirectory scratch;
    const DevCredentials credentials{scratch.Path() / "dev"};
    ASSERT_EQ(credentials.Run(), 0);
    const std::string good = ReadText(credentials.dir / "server.crt");
    ASSERT_EQ(credentials.Run(), 0);
    EXPECT_EQ(ReadText(credentials.dir / "server.crt"), good);

    // What an older script made: signed by the same CA, CN=localhost and nothing else.
    const std::string d = credentials.dir.string();
    ASSERT_EQ(Shell("cd '" + d + "' && openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                    "-subj /CN=localhost -keyout server.key -out old.csr >/dev/null 2>&1 && "
                    "openssl x509 -req -in old.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 "
                    "-out server.crt >/dev/null 2>&1"),
              0);
    ASSERT_EQ(credentials.Names().find("DNS:localhost"), std::string::npos);

    ASSERT_EQ(credentials.Run(), 0);
    const std::string names = credentials.Names();
    EXPECT_NE(names.find("DNS:localhost"), std::string::npos) << names;
    EXPECT_NE(names.find("IP Address:127.0.0.1"), std::string::npos) << names;
    EXPECT_EQ(Shell("openssl verify -CAfile '" + d + "/ca.crt' '" + d + "/server.crt' >/dev/null 2>&1"), 0);
}
