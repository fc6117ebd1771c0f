// The ungrouped and variable-class editors reached through the main window:
// File New and Open, the menus an editor sets, Save As with the dialog's
// filter, Insert Row from the Edit menu, Export and closing with Cancel.
#include "SampleEditorFixture.h"

#include "common/EditorRegistry.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "editors/lf/RegisterLfEditors.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// The editors of the program for the length of a test.
struct ScopedLfEditors : ScopedEditorFactories {
    ScopedLfEditors() : ScopedEditorFactories({"LFQ", "ULF", "VLF"}, RegisterLfEditors) {}
};
} // namespace

TEST_F(SampleEditorTest, TheMainWindowCreatesSavesAndClosesBothEditors)
{
    ScopedLfEditors editors;
    ScopedScriptedResponder responder;
    frmMain main;
    main.show();
    TriggerChoosing(main.action("mnuFileNew"), path("sample.ulf"));
    auto* ulf = dynamic_cast<frmULF*>(main.activeEditor());
    ASSERT_NE(ulf, nullptr);
    EXPECT_EQ(ulf->Caption(), path("sample.ulf"));
    EXPECT_EQ(ActiveFilePath(), path("sample.ulf"));
    // Rows, but no columns and no sample header.
    EXPECT_TRUE(main.action("mnuInsertRow")->isEnabled());
    EXPECT_TRUE(main.action("mnuDeleteRow")->isEnabled());
    EXPECT_FALSE(main.action("mnuInsertColumn")->isEnabled());
    EXPECT_FALSE(main.action("mnuDeleteColumn")->isEnabled());
    EXPECT_FALSE(main.action("mnuSampleHeader")->isEnabled());

    typeInto(ulf->txtULF[0], "Sardinella");
    typeCell(*ulf->grdData(), 1, 1, "14.5");
    main.action("mnuInsertRow")->trigger();
    EXPECT_EQ(ulf->grdData()->MaxRows(), 3);
    EXPECT_EQ(ulf->grdData()->Text(1, 2), "14.5");
    main.action("mnuFileSave")->trigger();
    EXPECT_TRUE(ulf->IsSaved());
    EXPECT_EQ(rows(path("sample.ulf"), "SELECT \"Measure\" FROM \"ULF_Measures\"")[0][0].toDouble(), 14.5);

    // Save As offers the ungrouped type first; the new name is the active file.
    {
        ScopedScriptedFileDialog dialog;
        dialog->queuePath(path("renamed"));
        main.action("mnuFileSaveAs")->trigger();
        ASSERT_EQ(dialog->requests().size(), 1u);
        EXPECT_TRUE(dialog->requests()[0].filter.startsWith("Ungrouped length frequencies (*.ulf)"));
    }
    EXPECT_EQ(ulf->Caption(), path("renamed.ulf"));
    EXPECT_EQ(ActiveFilePath(), path("renamed.ulf"));

    // Export through the File menu.
    TriggerChoosing(main.action("mnuExport"), path("report.tab"));
    EXPECT_TRUE(QFile::exists(path("report.tab")));

    // A variable-class window opened from a file beside it.
    frmVLF& source = newEditor<frmVLF>("classes");
    typeInto(source.txtVLF[0], "Penaeus");
    typeRows(*source.grdData(), {{"1", "2", "3"}});
    ASSERT_TRUE(source.SaveFile());
    TriggerChoosing(main.action("mnuFileOpen"), source.Caption());
    auto* vlf = dynamic_cast<frmVLF*>(main.activeEditor());
    ASSERT_NE(vlf, nullptr);
    EXPECT_EQ(vlf->grdData()->Text(3, 1), "3");
    EXPECT_EQ(ActiveFilePath(), source.Caption());
    EXPECT_FALSE(main.action("mnuInsertColumn")->isEnabled());
    {
        ScopedScriptedFileDialog dialog;
        main.action("mnuFileSaveAs")->trigger();
        ASSERT_EQ(dialog->requests().size(), 1u);
        EXPECT_EQ(dialog->requests()[0].filter, "Variable grouping of frequencies (*.vlf);;Grouped frequencies "
                                                "(*.lfq);;All Files (*.*)");
    }

    // Closing the main window with unsaved changes: Cancel at the first
    // question ends the asking and keeps both editors.
    typeCell(*vlf->grdData(), 3, 1, "5");
    typeCell(*ulf->grdData(), 1, 1, "15");
    responder->clear();
    responder->queueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(main.close());
    EXPECT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);
    responder->queueAnswer(MsgResult::No);
    responder->queueAnswer(MsgResult::No);
    EXPECT_TRUE(main.close());
    EXPECT_EQ(rows(source.Caption(), "SELECT \"Frequency\" FROM \"VLF_Measures\"")[0][0].toDouble(), 3.0);
}

TEST_F(SampleEditorTest, AVariableClassFileWithABadClassIsRefused)
{
    frmVLF& source = newEditor<frmVLF>("good");
    typeInto(source.txtVLF[0], "Sp");
    typeRows(*source.grdData(), {{"1", "2", "3"}});
    ASSERT_TRUE(source.SaveFile());
    for (const char* field : {"Length1", "Length2", "Frequency"}) {
        SCOPED_TRACE(field);
        const QString file = path(QStringLiteral("bad_%1.vlf").arg(field));
        ASSERT_TRUE(QFile::copy(source.Caption(), file));
        execute(file, QStringLiteral("UPDATE \"VLF_Measures\" SET \"%1\" = NULL").arg(field));
        ScopedScriptedResponder responder;
        bool opened = true;
        frmVLF& w = openEditor<frmVLF>(file, &opened);
        EXPECT_FALSE(opened);
        EXPECT_EQ(responder->lastText(),
                  FileRefusalMessage(file, QStringLiteral("in record 1 the field %1 holds no number").arg(field)));
        EXPECT_EQ(w.grdData()->DataRowCnt(), 0);
    }
}
