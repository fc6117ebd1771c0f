// Main of the benchmark program: an offscreen application and the build's
// run-time folder as program folder, as the test programs have.
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "numerics/VectorState.h"

#include "SystemCounts.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <dlfcn.h>
#include <sys/resource.h>

namespace {
std::atomic<std::uint64_t> syncs{0};

// The C library's own function of that name.
template <typename F>
F realCall(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
} // namespace

// Every sync of the process passes here first: the program's own and the
// engine's (whose library calls the C library's by name).
extern "C" int fsync(int fd)
{
    static const auto real = realCall<int (*)(int)>("fsync");
    syncs.fetch_add(1, std::memory_order_relaxed);
    return real(fd);
}
extern "C" int fdatasync(int fd)
{
    static const auto real = realCall<int (*)(int)>("fdatasync");
    syncs.fetch_add(1, std::memory_order_relaxed);
    return real(fd);
}

SystemCounts SystemCountsNow()
{
    SystemCounts counts;
    counts.syncs = syncs.load(std::memory_order_relaxed);
    struct rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        counts.faults = std::uint64_t(usage.ru_minflt);
    if (std::FILE* io = std::fopen("/proc/self/io", "r")) {
        char name[32];
        unsigned long long value = 0;
        while (std::fscanf(io, "%31s %llu", name, &value) == 2) {
            if (std::string_view(name) == "rchar:")
                counts.read = value;
            else if (std::string_view(name) == "wchar:")
                counts.written = value;
        }
        std::fclose(io);
    }
    return counts;
}

namespace {
// The figure of the line of /proc/self/status that starts with name, in
// bytes (the file gives kB).
std::uint64_t statusBytes(std::string_view name)
{
    std::uint64_t bytes = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            const std::string_view text(line);
            if (text.substr(0, name.size()) == name) {
                bytes = std::strtoull(line + name.size(), nullptr, 10) * 1024;
                break;
            }
        }
        std::fclose(status);
    }
    return bytes;
}
} // namespace

std::uint64_t ResidentBytes() { return statusBytes("VmRSS:"); }

std::uint64_t PeakResidentBytes() { return statusBytes("VmHWM:"); }

void ResetPeakResident()
{
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetProgramFolder(QStringLiteral(TANVO_RUNTIME_DIR));
    QTemporaryDir settings;
    SetSettingsFolder(settings.path());
    InstallMessageResponder(std::make_shared<ScriptedMessageResponder>());
    // The computations measured here run on the program's workers, which
    // start with the upper halves clear; the application's start leaves them
    // in use on this thread.
    ClearUpperVectorState();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
