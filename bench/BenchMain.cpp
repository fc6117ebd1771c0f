// Main of the benchmark program: an offscreen application and the build's
// run-time folder as program folder, as the test programs have.
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "numerics/VectorState.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
