// The include-rule check (scripts/check-includes.py) run on small planted trees: each case plants
// one file over a clean Platform/ and expects the check to pass or to fail naming the file, the
// line and the rule. The real tree must pass.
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

// Runs the check script as a child process and compares its exit code and captured text with a
// table of cases. Each PlantedCase row reaches the parameterised test through GetParam, Plant
// writes the tree to disk, and RunCheck turns the finished process into the CheckResult that the
// expectations read. The tree has to be complete before RunCheck is called. Every test makes its
// own scratch directory for the output file, so no case sees another's files.
struct CheckResult {
    int exitCode = -1;
    std::string output;
};

// The scratch directory must already exist, because the shell's redirection creates the output
// file but not its folder. Both paths go inside single quotes, so they may hold spaces but not a
// single quote.
CheckResult RunCheck(const fs::path& root, const fs::path& scratch) {
    const fs::path output = scratch / "check-output.txt";
    // DECANT_SOURCE_DIR is a string literal that joins its neighbours at compile time. 2>&1 has to
    // follow the file redirection; placed before it, error text would go to the test's own output
    // and be missing from the result.
    const std::string command = "python3 '" DECANT_SOURCE_DIR "/scripts/check-includes.py' '" + root.string() +
                                "' > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    CheckResult result;
    // system() gives a wait status, not an exit code: on Linux a script that exits with 1 yields
    // 256, from which WEXITSTATUS takes 1. A process ended by a signal becomes -1, which matches
    // neither expected code.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

void Plant(const fs::path& root, const std::string& relative, const std::string& content) {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the check starts.
    std::ofstream(path) << content;
}

struct PlantedCase {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    const char* file;
    const char* content;
    bool passes;
    // Matched as a substring, so a row may give just part of the message; passing rows leave it
    // empty because it is not read.
    const char* expected;  // in the output when the check fails
};

class CheckIncludes : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(CheckIncludes, JudgesThePlantedFile) {
    const PlantedCase& c = GetParam();
    TestSupport::ScopedDataDirectory scratch;
    const fs::path root = scratch.Path() / "tree";
    // These two files keep the rules themselves, Graphics including downward from Core, so a
    // failure comes from the case's own file.
    Plant(root, "Platform/Core/Log.h", "#pragma once\n#include <string>\n");
    Plant(root, "Platform/Graphics/Camera.h", "#pragma once\n#include \"Platform/Core/Log.h\"\n");
    Plant(root, c.file, c.content);

    const CheckResult result = RunCheck(root, scratch.Path());
    if (c.passes) {
        EXPECT_EQ(result.exitCode, 0) << result.output;
    } else {
        // Exactly 1, since a missing python3 gives 127 and a script that cannot be opened gives 2.
        // An uncaught Python exception also exits with 1, which is why the message is checked too.
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, CheckIncludes,
    ::testing::Values(
        PlantedCase{"UpwardInclude", "Platform/Graphics/Frame.cpp",
                    "#include \"Platform/Core/Log.h\"\n#include \"Platform/UI/Canvas.h\"\n", false,
                    "Platform/Graphics/Frame.cpp:2: Platform/Graphics includes Platform/UI/Canvas.h from the higher folder"},
        PlantedCase{"CoreIncludesRuntime", "Platform/Core/Text.h", "#include \"Platform/Runtime/Time.h\"\n", false,
                    "Platform/Core/Text.h:1: Platform/Core includes Platform/Runtime/Time.h from the higher folder"},
        PlantedCase{"PeerInclude", "Platform/Input/Input.cpp", "#include \"Platform/Graphics/Camera.h\"\n", false,
                    "Platform/Input/Input.cpp:1: Platform/Input includes Platform/Graphics/Camera.h from its peer"},
        PlantedCase{"HostIntoBackend", "Platform/Host/Frame.cpp", "#include \"Platform/Sdl/SdlWindowBackend.h\"\n", false,
                    "from the higher folder Platform/Sdl"},
        PlantedCase{"UnknownFolder", "Platform/Physics/World.h", "#pragma once\n", false,
                    "Platform/Physics/ has no place in the include order"},
        PlantedCase{"DownwardIncludes", "Platform/Sdl/SdlWindowBackend.cpp",
                    "#include \"Platform/Host/PresentationBackend.h\"\n#include \"Platform/UI/Canvas.h\"\n"
                    "#include \"Platform/Core/Log.h\"\n#include <SDL.h>\n",
                    true, ""},
        PlantedCase{"SdlInGameCode", "Scripts/Flask.cpp", "#include <cstdio>\n  #  include <SDL2/SDL.h>\n", false,
                    "Scripts/Flask.cpp:2: includes the SDL header <SDL2/SDL.h>"},
        PlantedCase{"SdlInGraphics", "Platform/Graphics/Font.cpp", "#include <SDL_ttf.h>\n", false,
                    "Platform/Graphics/Font.cpp:1: includes the SDL header"},
        PlantedCase{"BoostInNetSource", "Platform/Net/WebSocketClient.cpp",
                    "#include <boost/beast/websocket.hpp>\n#include <openssl/ssl.h>\n", true, ""},
        PlantedCase{"BoostInNetPublicHeader", "Platform/Net/WebSocketClient.h", "#include <boost/asio.hpp>\n", false,
                    "Platform/Net/WebSocketClient.h:1: includes the Boost header <boost/asio.hpp>"},
        PlantedCase{"OpenSslInScripts", "Scripts/API/Signer.cpp", "#include <openssl/sha.h>\n", false,
                    "includes the OpenSSL header <openssl/sha.h>"},
        PlantedCase{"StbInImageCodec", "Platform/Graphics/ImageCodec.cpp", "#include <stb_image.h>\n", true, ""},
        PlantedCase{"StbElsewhere", "Platform/Graphics/Texture.cpp", "#include <stb_image.h>\n", false,
                    "includes the stb header <stb_image.h>"},
        PlantedCase{"ServerAndToolsUseAnyLibrary", "Server/Main.cpp",
                    "#include <boost/asio.hpp>\n#include <openssl/ssl.h>\n#include <SDL.h>\n", true, ""},
        PlantedCase{"TestsOfAnAllowedPlace", "tests/Platform/Net/TlsPeerTest.cpp", "#include <boost/asio.hpp>\n", true, ""},
        PlantedCase{"TestPeerSource", "tests/Support/ScriptedPeer.cpp", "#include <boost/beast/websocket.hpp>\n", true, ""},
        PlantedCase{"TestPeerHeader", "tests/Support/ScriptedPeer.h", "#include <openssl/ssl.h>\n", false,
                    "tests/Support/ScriptedPeer.h:1: includes the OpenSSL header"},
        PlantedCase{"TestsElsewhere", "tests/Scripts/FlaskTest.cpp", "#include <SDL.h>\n", false,
                    "tests/Scripts/FlaskTest.cpp:1: includes the SDL header"}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

TEST(CheckIncludesOnTheRealTree, Passes) {
    TestSupport::ScopedDataDirectory scratch;
    // The source directory is only the root to check; the output still goes to scratch.
    const CheckResult result = RunCheck(DECANT_SOURCE_DIR, scratch.Path());
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

}  // namespace
