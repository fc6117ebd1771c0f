/*
 * Moves each shell test onto a settings store and program folder of its own inside the temporary
 * directory, and puts the earlier ones back afterwards. The main window is built on the first call
 * that needs it, so whatever a test stores before that call is there when the window loads.
 * Commands and file opening go through that same window by way of its named actions.
 */
#include "ShellFixture.h"

#include "core/FileDialogService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

void ShellTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    previousSettings_ = SettingsFolder();
    previousProgram_ = ProgramFolder();
    QDir().mkpath(path("settings"));
    QDir().mkpath(programFolder());
    SetSettingsFolder(path("settings"));
    SetProgramFolder(programFolder());
}

void ShellTest::TearDown()
{
    if (main_) {
        // Children first, without the questions of a real closing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main_.get() && w->isVisible() && w->isModal())
                w->close();
        // Destroyed while the test's folders are still set, so nothing the window does on its way
        // out reaches the previous ones.
        main_.reset();
    }
    SetSettingsFolder(previousSettings_);
    SetProgramFolder(previousProgram_);
}

frmMain& ShellTest::main()
{
    if (!main_) {
        main_ = std::make_unique<frmMain>();
        main_->ShowAsStored();
    }
    return *main_;
}

void ShellTest::closeMain()
{
    if (main_)
        main_->close();
    main_.reset();
}

void ShellTest::trigger(const QString& actionName)
{
    QAction* a = main().action(actionName);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(a, nullptr) << actionName.toStdString();
    a->trigger();
}

void ShellTest::makeTemplates(const QStringList& types)
{
    QDir().mkpath(QDir(programFolder()).filePath("Templates"));
    for (const QString& type : types) {
        const QString target = QDir(programFolder()).filePath("Templates/Template." + type);
        // The build's own template where it has one, else a stand-in of our own.
        const QString built = QDir(previousProgram_).filePath("Templates/Template." + type);
        if (QFile::exists(built)) {
            // QFile::copy does not overwrite, so a type may be asked for once per test.
            ASSERT_TRUE(QFile::copy(built, target));
            continue;
        }
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "LFQ" gives "template of LFQ" followed by 64 bytes of value 3, the length of the type.
        f.write("template of " + type.toUtf8() + QByteArray(64, char(type.size())));
    }
}

RecordingEditor* ShellTest::openWith(const QString& file)
{
    ScopedScriptedFileDialog dialog;
    dialog->queuePath(file);
    trigger("mnuFileOpen");
    // Null when no editor is active or the active one is not a RecordingEditor, so callers check
    // it before use.
    return dynamic_cast<RecordingEditor*>(main().activeEditor());
}

bool ShellTest::activateAndWait(QWidget* window)
{
    window->activateWindow();
    QDeadlineTimer deadline(60000); // a guard against a hang, not a limit
    while (!window->isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window->isActiveWindow();
}
