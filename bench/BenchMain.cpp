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
