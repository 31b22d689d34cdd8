#include "Platform/Web/PersistentDataDirectory.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, DecantWebMountDataFolder, (const char* p_path), {
    const root = UTF8ToString(p_path);
    FS.mkdirTree(root);
    FS.mount(IDBFS, {}, root);
    const sync = { running: false, owed: 0 };
    Module.decantDataSync = sync;
    const writeBack = () => {
        if (sync.running) { sync.owed = 1; return; }
        sync.running = true;
        sync.owed = 0;
        FS.syncfs(false, (error) => {
            sync.running = false;
            if (error) console.warn('[DataDirectory] Could not store the data folder in IndexedDB: ' + error);
            if (sync.owed) writeBack();
        });
    };
    // Atomic saves end in a rename into the folder: that is a completed save.
    // This file system's rename over an existing file leaves the replaced file findable by name,
    // so a later delete of the path removes the new file and the old one shows up again: the
    // replaced file is unlinked first, in the same call (nothing runs between the two).
    const rename = FS.rename;
    FS.rename = function(from, to) {
        try {
            const target = FS.lookupPath(to).node;
            if (target !== FS.lookupPath(from).node && !FS.isDir(target.mode)) FS.unlink(to);
        } catch (missing) {
            // No file at `to` (or no `from`, which the rename itself reports).
        }
        const result = rename.apply(FS, arguments);
        if (String(to).startsWith(root)) writeBack();
        return result;
    };
    document.addEventListener('visibilitychange', () => { if (document.hidden) writeBack(); });
    window.addEventListener('pagehide', writeBack);
    FS.syncfs(true, (error) => {
        if (error) console.warn('[DataDirectory] Could not load the data folder from IndexedDB: ' + error);
        _DecantWebDataDirectoryLoaded();
    });
});

EM_JS(int, DecantWebPendingDataWrites, (), {
    const sync = Module.decantDataSync;
    return sync ? (sync.running ? 1 : 0) + sync.owed : 0;
});
// clang-format on

namespace Platform::Web {
namespace {
void (*g_dataDirectoryReady)() = nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void DecantWebDataDirectoryLoaded() {
    if (g_dataDirectoryReady) g_dataDirectoryReady();
}

void MountPersistentDataDirectory(const char* path, void (*ready)()) {
    g_dataDirectoryReady = ready;
    DecantWebMountDataFolder(path);
}

int PendingDataWrites() { return DecantWebPendingDataWrites(); }

}  // namespace Platform::Web
