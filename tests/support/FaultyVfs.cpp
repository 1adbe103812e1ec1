/*
 * Puts a thin SQLite file layer over the default one and fails one chosen write or sync. The
 * constructor publishes its state in g_state and makes the layer the default; the engine then
 * opens files through vfsOpen(), which sets up a File whose method table leads back here. Calls
 * are handed to the real layer, but writes and syncs first ask failsNow(), which counts them and
 * picks the one to fail. The state, the counters and the registration change under one mutex,
 * because connections may run on several threads. The destructor withdraws the state but leaves
 * the layer registered, so the static objects outlive each FaultyVfs.
 */
#include "support/FaultyVfs.h"

#include <QMutex>

#include <sqlite3.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tobrin::test {

// Owned by the FaultyVfs object and lent to the file layer through g_state. The counters run over
// all matching files together, not per file.
struct FaultyVfs::State {
    Call call;
    int nth;
    QRegularExpression files;
    int calls = 0;
    int hits = 0;
};

namespace {

QMutex g_mutex;
FaultyVfs::State* g_state = nullptr; // guarded by g_mutex

sqlite3_vfs* g_real = nullptr; // the default file layer this one passes calls to
// SQLite keeps a pointer to this object in its list of layers, and open files go on using it, so
// it needs static storage.
sqlite3_vfs g_vfs{};

// One open file: the real layer's file object follows it in the same block.
struct File {
    // Must stay the first member: the engine only knows the sqlite3_file pointer, and self() casts
    // that same address to File.
    sqlite3_file base;
    sqlite3_file* real;
    char* name; // the full name, or null for a nameless temporary file
};

File* self(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
    return self(f)->real;
}

// True when this call on `f` is the one chosen to fail.
bool failsNow(sqlite3_file* f, FaultyVfs::Call call) {
    QMutexLocker lock(&g_mutex);
    FaultyVfs::State* s = g_state;
    if (s == nullptr || s->call != call)
        return false;
    const QString name = self(f)->name ? QString::fromUtf8(self(f)->name) : QString();
    // An empty or invalid pattern lets every file count. A nameless file is matched as empty text,
    // so a pattern that asks for some character leaves it out.
    if (s->files.isValid() && !s->files.pattern().isEmpty() && !s->files.match(name).hasMatch())
        return false;
    // Counts first, then compares: with nth 3 the calls numbered 1 and 2 pass, 3 fails and 4
    // passes again. With nth 0 the first call already makes the count 1, so nothing fails.
    if (++s->calls != s->nth)
        return false;
    ++s->hits;
    return true;
}

// The File block itself belongs to the engine; only the copied name is freed here.
int fileClose(sqlite3_file* f) {
    const int rc = real(f)->pMethods->xClose(real(f));
    std::free(self(f)->name);
    self(f)->name = nullptr;
    return rc;
}
int fileRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), buf, amount, offset);
}
// A chosen write returns before the real layer is reached, so none of its bytes get to the file.
int fileWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    if (failsNow(f, FaultyVfs::Call::Write))
        return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), buf, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
    if (failsNow(f, FaultyVfs::Call::Sync))
        return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int fileLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// The engine calls this and the next three only for methods of version 2 or later, which
// methodsOfVersion() offers only when the real file has them.
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

// The methods of a file whose real methods are of version 1, 2 or 3: the
// engine looks at the version before it calls the later ones.
const sqlite3_io_methods* methodsOfVersion(int version) {
    static const sqlite3_io_methods kMethods[3] = {
        {1, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
         fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, nullptr,
         nullptr, nullptr, nullptr, nullptr, nullptr},
        {2, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
         fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap,
         fileShmLock, fileShmBarrier, fileShmUnmap, nullptr, nullptr},
        {3, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
         fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap,
         fileShmLock, fileShmBarrier, fileShmUnmap, fileFetch, fileUnfetch},
    };
    // Version 2 gives index 1; a version above 3, say 4, is held to 3 and gives index 2, so newer
    // methods are not offered.
    return &kMethods[qBound(1, version, 3) - 1];
}

// Rounds the size of File up to the strictest alignment, so the real file object can start there.
// With a File of 24 bytes and an alignment of 16: (24 + 15) / 16 * 16 = 32.
constexpr std::size_t kRealOffset = (sizeof(File) + alignof(std::max_align_t) - 1) /
                                    alignof(std::max_align_t) * alignof(std::max_align_t);

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = self(f);
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
    // The copy is for matching in failsNow() only. The real layer gets the original pointer, since
    // SQLite may keep URI parameters behind the name.
    file->name = name ? ::strdup(name) : nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // The engine calls xClose whenever methods are set, even after a failure.
    file->base.pMethods =
        file->real->pMethods ? methodsOfVersion(file->real->pMethods->iVersion) : nullptr;
    // Without methods no xClose will follow, so the name has to be freed here; otherwise
    // fileClose() does it.
    if (file->base.pMethods == nullptr) {
        std::free(file->name);
        file->name = nullptr;
    }
    return rc;
}
// Like the other calls below, this one passes g_real instead of the layer it was given, because
// the real layer may rely on data in its own object.
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_real->xDelete(g_real, name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void vfsDlError(sqlite3_vfs*, int size, char* out) {
    g_real->xDlError(g_real, size, out);
}
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_real->xDlSym(g_real, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) {
    g_real->xDlClose(g_real, handle);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return g_real->xRandomness(g_real, size, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds) {
    return g_real->xSleep(g_real, microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

// Builds the layer over the default one the first time; it stays registered
// (not as default) afterwards, so that a file opened through it is served
// for as long as it is open.
void setUp() {
    // The caller holds g_mutex. Later objects reuse the filled-in g_vfs, which open files may
    // still be using.
    if (g_real != nullptr)
        return;
    // Must run before this layer is registered as default; otherwise it would find itself and pass
    // calls on in a circle.
    g_real = sqlite3_vfs_find(nullptr);
    if (g_real == nullptr || g_real->iVersion < 2)
        qFatal("FaultyVfs: no default SQLite file layer of version 2 or later");
    // Version 2 adds xCurrentTimeInt64, which is why the real layer must have it too.
    g_vfs.iVersion = 2;
    // The engine allocates this many bytes per file: room for File with its padding, then for the
    // real file object.
    g_vfs.szOsFile = int(kRealOffset) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "tobrin-faulty";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
}

} // namespace

FaultyVfs::FaultyVfs(Call call, int nth, const QRegularExpression& files)
    : m_state(new State{call, nth, files, 0, 0}) {
    QMutexLocker lock(&g_mutex);
    if (g_state != nullptr)
        qFatal("FaultyVfs: only one at a time");
    setUp();
    // Set before the layer becomes the default, so that the first file opened through it is
    // already counted.
    g_state = m_state;
    // Registering a layer that is already in the list only makes it the default again, so a later
    // object can repeat this.
    if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK)
        qFatal("FaultyVfs: cannot register the file layer");
}

FaultyVfs::~FaultyVfs() {
    {
        QMutexLocker lock(&g_mutex);
        // From here on failsNow() finds null and lets everything pass, so the state can be deleted
        // once the lock is released.
        g_state = nullptr;
        // The real layer is the default again; this one stays registered
        // behind it for files still open through it.
        sqlite3_vfs_register(g_real, 1);
    }
    delete m_state;
}

int FaultyVfs::calls() const {
    QMutexLocker lock(&g_mutex);
    return m_state->calls;
}

int FaultyVfs::hits() const {
    QMutexLocker lock(&g_mutex);
    return m_state->hits;
}

} // namespace tobrin::test
