// Main of every test program: an offscreen QApplication, the build's run-time
// folder as program folder, and a throw-away settings store.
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
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    SetProgramFolder(QStringLiteral(TANVO_RUNTIME_DIR));
    QTemporaryDir settings;
    SetSettingsFolder(settings.path());
    // A message nobody scripted is answered by default and printed, never shown.
    InstallMessageResponder(std::make_shared<ScriptedMessageResponder>());
    return RUN_ALL_TESTS();
}
