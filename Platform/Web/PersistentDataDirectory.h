// The game's data directory in the browser: a folder of the page's file system kept in the
// browser's IndexedDB, so a reload finds the progress and the board in play where they were.
//
// Mount() loads what the browser stored, then calls `ready` (the game must not read its files
// before). After that every completed save (a file renamed into place, as Platform/Runtime's
// atomic writes end) writes the folder back, one write at a time, a later save queuing one more;
// hiding or leaving the page writes it back too.
#pragma once

namespace Platform::Web {

void MountPersistentDataDirectory(const char* path, void (*ready)());

// Writes still owed to IndexedDB (0 when the stored copy is current); the page's test waits on it.
int PendingDataWrites();

}  // namespace Platform::Web
