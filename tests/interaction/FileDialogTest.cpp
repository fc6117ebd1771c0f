// The file dialogs: a name saved without an extension takes the filter's, and
// the dialogs open where the user last was.
#include "TestEnvironment.h"

#include "core/FileDialogService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"

#include <QDir>

namespace {
class FileDialogTest : public TempDirTest {
protected:
    void SetUp() override
    {
        previous_ = SettingsFolder();
        QDir().mkpath(path("settings"));
        SetSettingsFolder(path("settings"));
        SetActiveFilePath(kNoActiveFile);
    }
    void TearDown() override { SetSettingsFolder(previous_); }
    QString previous_;
};
} // namespace

TEST_F(FileDialogTest, ASavedNameWithoutExtensionTakesTheFiltersAndAnOpenedNameIsLeftAsItIs)
{
    const struct {
        const char* filter;
        const char* picked; // the filter the user picked, "" when the dialog does not say
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"Grouped length frequencies (*.lfq);;All Files (*.*)", "", "import", "import.lfq"},
        {"Windows bitmap (*.bmp)", "", "plot", "plot.bmp"},
        {"Tab-delimited text (*.tab);;All Files (*.*)", "", "table.tab", "table.tab"},
        {"Tab-delimited text (*.tab)", "", "table.txt", "table.txt"}, // an extension of the user's own stays
        {"All Files (*.*)", "", "notes", "notes"},                    // no extension to give
        {"Tab-delimited text (*.tab)", "", "", ""},                   // cancelled
        // The picked filter's extension, or the first filter's when it names none.
        {"Windows bitmap (*.bmp);;Tab-delimited text (*.tab)", "Tab-delimited text (*.tab)", "surface", "surface.tab"},
        {"Grouped length frequencies (*.lfq);;All Files (*.*)", "All Files (*.*)", "import", "import.lfq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        ScopedScriptedFileDialog dialog;
        const QString chosen = *c.chosen ? path(QString::fromLatin1(c.chosen)) : QString();
        dialog->queuePath(chosen, QString::fromLatin1(c.picked));
        dialog->queuePath(chosen, QString::fromLatin1(c.picked));
        const QString expected = *c.saved ? path(QString::fromLatin1(c.saved)) : QString();
        EXPECT_EQ(GetSaveFileName(QStringLiteral("Save As"), QString::fromLatin1(c.filter)), expected);
        EXPECT_EQ(GetOpenFileName(QStringLiteral("Open"), QString::fromLatin1(c.filter)), chosen);
    }
}

TEST_F(FileDialogTest, DialogsOpenInTheFolderUsedLastElseTheActiveFilesElseWhereTheCallerSays)
{
    QDir().mkpath(path("active"));
    QDir().mkpath(path("chosen"));
    ScopedScriptedFileDialog dialog;
    // Nothing used yet: where the caller says.
    GetOpenFileName(QStringLiteral("Open"), QString(), ProgramFolder());
    EXPECT_EQ(dialog->requests().back().initialPath, ProgramFolder());
    // An active file: its folder.
    SetActiveFilePath(path("active/sample.lfq"));
    GetOpenFileName(QStringLiteral("Open"), QString(), ProgramFolder());
    EXPECT_EQ(dialog->requests().back().initialPath, path("active"));
    // A file chosen: its folder from then on, kept in the settings.
    dialog->queuePath(path("chosen/data.laa"));
    GetSaveFileName(QStringLiteral("Save As"), QString());
    GetOpenFileName(QStringLiteral("Open"), QString());
    EXPECT_EQ(dialog->requests().back().initialPath, path("chosen"));
    EXPECT_EQ(GetSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("LastFolder")), path("chosen"));
    // A folder or file the caller names itself is kept.
    GetOpenFileName(QStringLiteral("Open"), QString(), path("active/sample.lfq"));
    EXPECT_EQ(dialog->requests().back().initialPath, path("active/sample.lfq"));
}
