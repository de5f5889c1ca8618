/*
 * Wraps the default sqlite file system in one that counts changes to files and ends the process
 * when the allowance is used up. Opening a file places a small wrapper in front of the real file
 * object, and the methods pass each call on to that object; writes, truncations, syncs and
 * deletions go through the counter first. The counter and the wrapped file system are shared by
 * the whole process.
 */
#include "testing/db/KillingVfs.h"

#include <sqlite3.h>
#include <unistd.h>

namespace ZKSmartDB::testing {
namespace {

sqlite3_vfs* realVfs = nullptr;
int changesLeft = 0;

// A file of the real file system behind the methods below.
struct KillingFile {
    // This must stay the first member: sqlite only knows the address of the base, and realOf casts
    // that address back to the wrapper.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<KillingFile*>(file)->real;
}

void change() {
    // The test reads the count before lowering it. With 2 allowed, the first two changes see 2 and
    // 1 and proceed, and the third sees 0 and ends the process before touching the file. _exit
    // runs no exit handlers or destructors, so nothing gets tidied up on the way out.
    if (changesLeft-- == 0) ::_exit(kKilledExitCode);
}

int killingClose(sqlite3_file* file) {
    return realOf(file)->pMethods->xClose(realOf(file));
}
int killingRead(sqlite3_file* file, void* data, int size, sqlite3_int64 offset) {
    return realOf(file)->pMethods->xRead(realOf(file), data, size, offset);
}
int killingWrite(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
    change();
    return realOf(file)->pMethods->xWrite(realOf(file), data, size, offset);
}
int killingTruncate(sqlite3_file* file, sqlite3_int64 size) {
    change();
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int killingSync(sqlite3_file* file, int flags) {
    change();
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}
int killingFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int killingLock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xLock(realOf(file), level);
}
int killingUnlock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}
int killingCheckLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int killingControl(sqlite3_file* file, int op, void* arg) {
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int killingSectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int killingCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Version 1: no shared memory (WAL) and no memory mapping.
const sqlite3_io_methods killingMethods = {1,
                                           killingClose,
                                           killingRead,
                                           killingWrite,
                                           killingTruncate,
                                           killingSync,
                                           killingFileSize,
                                           killingLock,
                                           killingUnlock,
                                           killingCheckLock,
                                           killingControl,
                                           killingSectorSize,
                                           killingCharacteristics,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr};

int killingOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* killing = reinterpret_cast<KillingFile*>(file);
    // The real file object lives directly behind the wrapper, in the same block of memory that
    // sqlite allocates.
    killing->real = reinterpret_cast<sqlite3_file*>(killing + 1);
    const int opened = realVfs->xOpen(realVfs, name, killing->real, flags, outFlags);
    // sqlite calls xClose after a failed open if the methods are set, so they are set only when
    // the real file system set its own.
    killing->base.pMethods = killing->real->pMethods ? &killingMethods : nullptr;
    return opened;
}

int killingDelete(sqlite3_vfs*, const char* name, int syncDir) {
    change();
    return realVfs->xDelete(realVfs, name, syncDir);
}

}  // namespace

void KillBeforeFileChange(int changes) {
    // sqlite keeps the pointer it is given at registration, so the object has to outlive this
    // call.
    static sqlite3_vfs killing;
    realVfs = sqlite3_vfs_find(nullptr);
    changesLeft = changes;
    // Copying the real entry keeps its remaining functions and its private data; only opening and
    // deleting are replaced.
    killing = *realVfs;
    killing.zName = "killing";
    // sqlite allocates this many bytes per file, which must cover the wrapper and the real object
    // behind it.
    killing.szOsFile = int(sizeof(KillingFile)) + realVfs->szOsFile;
    killing.xOpen = killingOpen;
    killing.xDelete = killingDelete;
    sqlite3_vfs_register(&killing, 1);
}

}  // namespace ZKSmartDB::testing
