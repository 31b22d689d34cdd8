// decant-server: the game's backend on a secure WebSocket. `decant-server --help` lists the settings.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Server/PlayerStore.h"
#include "Server/RequestHandler.h"
#include "Server/ServerLog.h"
#include "Server/ServerSettings.h"
#include "Server/WssServer.h"

// Exits with 0 after the help text or an orderly stop, 2 when the settings do not parse, and 1
// when opening the store, starting or running throws.
int main(int argc, char** argv) {
    using namespace DecantServer;
    const SettingsReading reading = ParseServerSettings(std::vector<std::string>(argv + 1, argv + argc));
    if (reading.showHelp) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (!reading.error.empty()) {
        std::fprintf(stderr, "decant-server: %s\n", reading.error.c_str());
        return 2;
    }
    const ServerSettings& settings = reading.settings;
    try {
        // The order of declaration carries the lifetimes: the server is destroyed first and joins
        // its threads, and after it go the handler and the store that those threads use.
        const std::unique_ptr<PlayerStore> store = OpenPlayerStore(settings.store);
        RequestHandler handler(settings, *store);
        WssServer server(settings, handler);
        server.Start();
        // Logged after Start, because Port() is 0 until the listener is bound.
        ServerLog::Write("[Server] listening on wss://" + settings.address + ":" + std::to_string(server.Port()) +
                         "/ with " + std::to_string(settings.threads) + " threads, store " + store->Describe() +
                         ", latest version " + settings.latestVersion + ", minimum " + settings.minimumVersion);
        server.RunUntilSignalled();
        ServerLog::Write("[Server] stopped");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "decant-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
