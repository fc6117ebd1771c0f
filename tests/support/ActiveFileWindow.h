#pragma once
// The fixture of a test of an analysis window that works on the active file:
// the test writes the file, the fixture makes it the active file and opens
// the window on it, shown and active; after the test the program folder, the
// shared data and the active file are as a fresh start has them.
// Header only: the programs that use it link the data-file library and Qt6::Test.
#include "TestEnvironment.h"
#include "UserGestures.h"

#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"

#include <QApplication>

#include <memory>

template <class Window>
class ActiveFileWindowTest : public TempDirTest {
protected:
    // The file the window opens on, written in the test's folder.
    virtual QString writeFile() = 0;

    void SetUp() override
    {
        ResetSharedData();
        file = writeFile();
        SetActiveFilePath(file);
        w = std::make_unique<Window>();
        w->show();
        QApplication::setActiveWindow(w.get());
    }
    void TearDown() override
    {
        w.reset();
        SetProgramFolder(programFolder_);
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    // The box's text replaced by typing over it.
    static void type(QLineEdit* box, const QString& text) { TypeOver(box, text); }

    const QString programFolder_ = ProgramFolder();
    QString file;
    std::unique_ptr<Window> w;
};
