// Main of every test program: an offscreen QApplication, the build's run-time
// folder as program folder, and a throw-away settings store. Started as a
// test's worker (WorkerProcess.h), it runs that worker's role instead of the
// tests.
#include "WorkerProcess.h"

#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::optional<TestWorkerCall> worker = TestWorkerCallIn(argc, argv);
    // A worker's arguments are its role's, none of them for Qt or the tests.
    int workerArgc = 1;
    if (!worker)
        ::testing::InitGoogleTest(&argc, argv);
    QApplication app(worker ? workerArgc : argc, argv);
    SetProgramFolder(worker && !worker->programFolder.isEmpty() ? worker->programFolder
                                                                : QStringLiteral(TANVO_RUNTIME_DIR));
    QTemporaryDir settings;
    SetSettingsFolder(settings.path());
    // A message nobody scripted is answered by default and printed, never shown.
    InstallMessageResponder(std::make_shared<ScriptedMessageResponder>());
    return worker ? RunTestWorker(*worker) : RUN_ALL_TESTS();
}
