/*
 * Gives the fuzz targets their failure exit, heap bound and private client folder. FuzzSetUp must
 * run first, as it creates the folder that FuzzClientFile resolves names in. In the fuzzing build,
 * the allocator hooks feed two global counters while a TMemoryWatch lives, and its Check compares
 * the peak with a limit that grows with the input. Failed checks end in FuzzFail, which aborts the
 * process.
 */
#include "fuzz/support/FuzzSupport.h"

#include "console/settings/GlobalSetting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef QK_FUZZ_ENGINE
#include <sanitizer/allocator_interface.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Only the fuzzing build counts the heap (the sanitizer's hooks); a replay in the normal build runs the
// same checks without this one.
std::atomic<int> watchers{0};
std::atomic<long long> current{0};
std::atomic<long long> peak{0};

#ifdef QK_FUZZ_ENGINE
// Runs inside the allocator on whichever thread allocates, so it works with atomics alone and
// allocates nothing. When another thread moves the peak first, the failed exchange reloads seen
// and the loop tries again only if now is still higher.
void MallocHook(const volatile void*, size_t size) {
    if (watchers.load(std::memory_order_relaxed) == 0) return;
    const long long now = current.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

// Blocks allocated before the watch began count too: the growth may dip below zero.
void FreeHook(const volatile void* ptr) {
    if (watchers.load(std::memory_order_relaxed) == 0 || ptr == nullptr) return;
    // A free does not tell the block's size, so the allocator is asked for it.
    current.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(ptr))));
}

bool InstallHooks() {
    __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
    return true;
}
#else
bool InstallHooks() {
    return false;
}
#endif

std::unique_ptr<QTemporaryDir> clientFolder;

}  // namespace

void FuzzFail(const char* file, int line, const char* condition, const char* what) {
    std::fprintf(stderr, "\n== fuzz check failed: %s\n   %s:%d: %s\n", what, file, line, condition);
    std::fflush(stderr);
    std::abort();
}

TMemoryWatch::TMemoryWatch() {
    // Static, so the hooks go in once per process; installed again for each watch, they would
    // count every block several times.
    static const bool installed = InstallHooks();
    hooked = installed;
    // The counters are zeroed before the hooks start counting. They are shared by the process, so
    // a second watch begun while one lives would wipe the first one's peak.
    current = 0;
    peak = 0;
    ++watchers;
}

TMemoryWatch::~TMemoryWatch() {
    --watchers;
}

long long TMemoryWatch::Peak() const {
    return peak.load();
}

void TMemoryWatch::Check(size_t inputSize, long long factor, const char* what, long long slack) const {
    // With factor 64 and the default slack, 1000 bytes of input allow 64000 + 2097152 = 2161152
    // bytes.
    const long long limit = factor * static_cast<long long>(inputSize) + slack;
    if (!hooked || Peak() <= limit) return;
    std::fprintf(stderr, "\n== %s took %lld bytes of heap for %zu bytes of input (limit %lld)\n", what,
                 Peak(), inputSize, limit);
    FuzzFail(__FILE__, __LINE__, "Peak() <= limit", "memory beyond a small multiple of the input");
}

void FuzzSetUp() {
    // Static, because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "qk-fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    // Saving syncs every file: in memory where the machine has such a folder, so runs stay quick.
    const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    clientFolder = std::make_unique<QTemporaryDir>(base + "/qk-fuzz-XXXXXX");
    qputenv("QKCLIENT_HOME", clientFolder->path().toLocal8Bit());
    // A key inherited from the caller's environment would make runs differ between machines.
    qunsetenv("QKCLIENT_CIPHER_KEY");
    std::atexit([] { clientFolder.reset(); });
    LoadSettings("QKClient.ini");
}

QString FuzzClientFile(const QString& name) {
    return clientFolder->filePath(name);
}

void FuzzWriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the run's folder is writable");
    file.write(content);
}
