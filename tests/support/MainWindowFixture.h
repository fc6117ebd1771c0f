#pragma once
// The fixture of tests of analysis windows opened as a user opens them: the
// main window shown as stored, a scripted message responder, and the windows
// opened from the main window's menu actions.
#include "TestEnvironment.h"

#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>

#include <memory>

class MainWindowFixture : public TempDirTest {
protected:
    void SetUp() override
    {
        ResetSharedData();
        main = std::make_unique<frmMain>();
        main->ShowAsStored();
    }
    void TearDown() override
    {
        main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    // Triggers the main window's action and returns the analysis window it
    // opened under that name (null when there is none of that type).
    template <class W>
    W* open(const char* action, const char* name)
    {
        QAction* item = main->action(QString::fromLatin1(action));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        item->trigger();
        QCoreApplication::processEvents();
        return qobject_cast<W*>(main->analysisWindow(QString::fromLatin1(name)));
    }
    ScopedScriptedResponder messages;
    std::unique_ptr<frmMain> main;
};
