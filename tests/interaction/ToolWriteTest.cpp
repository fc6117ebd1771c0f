// Writes into a file open in an editor (by a tool, the import, another
// editor's Save As): an editor holding unsaved changes of it is asked first,
// and every editor open on it shows what was written, so that its next save
// keeps it. A typed destination that names an existing file asks before it
// is replaced.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"
#include "GroupedFiles.h"
#include "UserGestures.h"

#include "common/frmImport.h"
#include "storage/Database.h"
#include "tools/manipulation/frmPool.h"
#include "tools/manipulation/frmSampleWt.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {
// Mean of a * L^b over the class [lower, upper]: the integral divided by the width.
double classWeight(double a, double b, double lower, double upper)
{
    const int steps = 20000; // midpoint rule, independent of the closed form the tool uses
    const double h = (upper - lower) / steps;
    double sum = 0;
    for (int i = 0; i < steps; ++i)
        sum += a * std::pow(lower + (i + 0.5) * h, b);
    return sum * h / (upper - lower);
}

void typeInto(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}
} // namespace

TEST_F(InteractionTest, SampleWeightsWrittenWhileTheFileIsOpenInAnEditorSurviveTheEditorsSave)
{
    // Two classes, 10.5 and 11.5 cm, interval 1: limits 10, 11 and 12.
    const QString file = WriteGroupedFile(path(QString()), QStringLiteral("weights"), QStringLiteral("Sardinella"),
                                          10.5, 1, {{15, 1, 2020, {2, 2}}, {15, 4, 2020, {1, 1}}});
    {
        // Fields nobody entered are stored empty.
        Database db(file);
        db.execute(QStringLiteral("UPDATE \"Sample_LF\" SET \"Wt_Sample\" = NULL, \"LW_a\" = NULL, \"LW_b\" = NULL, "
                                  "\"Depth\" = NULL, \"Effort\" = NULL, \"Vessel\" = NULL"));
    }
    EditorWindow* editor = openFile(file);
    ASSERT_NE(editor, nullptr);
    auto* editorFrame = qobject_cast<QMdiSubWindow*>(editor->parentWidget());

    main().action(QStringLiteral("SampWtMenu"))->trigger();
    settle();
    auto* tool = qobject_cast<frmSampleWt*>(main().analysisWindow(QStringLiteral("frmSampleWt")));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->txtSample[0]->text(), file);

    const double w1 = classWeight(0.01, 3, 10, 11), w2 = classWeight(0.01, 3, 11, 12);
    const double expected[2] = {2 * w1 + 2 * w2, w1 + w2};
    auto computeAndUpdate = [&](const char* a) {
        typeInto(tool->txtSample[6], QString::fromLatin1(a));
        typeInto(tool->txtSample[7], QStringLiteral("3"));
        QTest::mouseClick(tool->cmdSample[frmSampleWt::kCompute], Qt::LeftButton);
        ASSERT_TRUE(tool->cmdSample[frmSampleWt::kUpdate]->isEnabled());
        QTest::mouseClick(tool->cmdSample[frmSampleWt::kUpdate], Qt::LeftButton);
        settle();
    };
    auto storedRows = [&] {
        return FileRows(file, QStringLiteral("SELECT \"Wt_Sample\", \"LW_a\", \"LW_b\", \"Depth\", \"Effort\", "
                                             "\"Vessel\" FROM \"Sample_LF\" ORDER BY \"SampleNo\""));
    };
    auto clickIntoEditor = [&](int col, int row) {
        editorFrame->raise();
        clickCell(gridOf(editor), col, row);
        settle();
        ASSERT_EQ(main().activeEditor(), editor);
    };

    // 1. The editor holds no changes: the tool writes, the editor reads the file again.
    computeAndUpdate("0.01");
    EXPECT_TRUE((*messages_)->saw(QStringLiteral("Sample weights for all samples were replaced")));
    EXPECT_FALSE(editor->HasUnsavedChanges());

    // A frequency changed in the still-open editor and saved with Ctrl+S.
    clickIntoEditor(1, 2);
    type(QStringLiteral("4"));
    key(Qt::Key_Return);
    QTest::keyClick(&main(), Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_FALSE(editor->HasUnsavedChanges()) << (*messages_)->lastText().toStdString();
    std::vector<QVariantList> rows = storedRows();
    ASSERT_EQ(rows.size(), 2U);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s + 1);
        EXPECT_NEAR(rows[s][0].toDouble(), expected[s], 0.006); // shown and stored with 2 decimals
        EXPECT_FLOAT_EQ(rows[s][1].toFloat(), 0.01f);
        EXPECT_FLOAT_EQ(rows[s][2].toFloat(), 3.0f);
        // What was stored empty stays empty.
        for (int f = 3; f < 6; ++f)
            EXPECT_TRUE(rows[s][f].isNull()) << "field " << f;
    }
    EXPECT_EQ(FileRows(file, QStringLiteral("SELECT \"Frequency\" FROM \"GLF_Measures\" WHERE \"SampleNo\" = 1 "
                                            "AND \"Midlength\" > 11"))
                  .at(0)
                  .at(0)
                  .toDouble(),
              4.0);

    // The tool read the frequencies before that save: Compute reads the file
    // as it is now, and Update writes the weights of the frequencies saved,
    // never those of the frequencies read before.
    {
        (*messages_)->clear();
        computeAndUpdate("0.03");
        ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
        EXPECT_TRUE((*messages_)->saw(QStringLiteral("Sample weights for all samples were replaced")));
        const double v1 = classWeight(0.03, 3, 10, 11), v2 = classWeight(0.03, 3, 11, 12);
        rows = storedRows();
        ASSERT_EQ(rows.size(), 2U);
        EXPECT_NEAR(rows[0][0].toDouble(), 2 * v1 + 4 * v2, 0.006);
        EXPECT_NEAR(rows[1][0].toDouble(), v1 + v2, 0.006);
        EXPECT_EQ(rows[0][1].toDouble(), 0.03);
    }
    // Read again with "...", the file as saved.
    (*files_)->queuePath(file);
    QTest::mouseClick(tool->cmdSample[frmSampleWt::kOpen], Qt::LeftButton);
    settle();

    // 2. The editor holds an unsaved change: the user is asked first. No
    // leaves the file and the editor as they were; Yes writes, and the
    // editor shows the file as written.
    clickIntoEditor(2, 1);
    type(QStringLiteral("9"));
    key(Qt::Key_Return);
    ASSERT_TRUE(editor->HasUnsavedChanges());
    const QByteArray before = FileBytes(file);
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
        (*messages_)->clear();
        (*messages_)->queueAnswer(answer);
        computeAndUpdate("0.02");
        ASSERT_FALSE((*messages_)->messages().empty());
        EXPECT_EQ((*messages_)->messages().front().buttons, MsgButtons::YesNo);
        EXPECT_TRUE((*messages_)->messages().front().text.contains(file));
        if (answer == MsgResult::No) {
            EXPECT_EQ(FileBytes(file), before);
            EXPECT_EQ(gridOf(editor)->Text(2, 1).toDouble(), 9.0);
            EXPECT_TRUE(editor->HasUnsavedChanges());
        } else {
            EXPECT_FLOAT_EQ(storedRows().at(0).at(1).toFloat(), 0.02f);
            EXPECT_EQ(gridOf(editor)->Text(2, 1).toDouble(), 1.0);
            EXPECT_FALSE(editor->HasUnsavedChanges());
        }
    }
}

TEST_F(InteractionTest, APooledFileTypedOverTheFileOfAnOpenEditorAsksAndIsThenShownByThatEditor)
{
    const QString file = WriteGroupedFile(path(QString()), QStringLiteral("pooled"), QStringLiteral("Sardinella"), 10,
                                          1, {{10, 1, 1999, {1, 2}}, {20, 3, 1999, {3, 4}}, {5, 5, 1999, {5, 6}}});
    // The file holds sample weights computed earlier.
    Database(file).execute(QStringLiteral("UPDATE \"Sample_LF\" SET \"Wt_Sample\" = 12.5"));
    EditorWindow* editor = openFile(file);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(gridOf(editor)->MaxCols(), 3);

    frmPool* pool = poolFirstTwoSamples();
    ASSERT_NE(pool, nullptr);
    QTest::mouseClick(pool->txtPool[3], Qt::LeftButton);
    type(file);

    // The typed name is that of an existing file: No writes nothing and leaves
    // the window open with its pools.
    const QByteArray before = FileBytes(file);
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::No);
    QTest::mouseClick(pool->cmdPool[frmPool::kSaveAndExit], Qt::LeftButton);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    // The question names the editor that shows the file, and what of the
    // file's samples the pools leave out.
    EXPECT_EQ((*messages_)->messages()[0].text,
              QStringLiteral("The file ") + file +
                  QStringLiteral(" is open in an editor. It will be replaced, and the editor will show the new file. "
                                 "Do you want to replace it? The pooled samples' area is not carried into the new "
                                 "file: the samples pooled differ in it. The pooled samples' sample weights are not "
                                 "carried into the new file: a pool weighs what its samples weigh together."));
    EXPECT_EQ((*messages_)->messages()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(main().analysisWindow(QStringLiteral("frmPool")), pool);
    EXPECT_TRUE(pool->isVisible());
    EXPECT_EQ(gridOf(editor)->MaxCols(), 3);

    // Yes replaces it.
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Yes);
    QTest::mouseClick(pool->cmdPool[frmPool::kSaveAndExit], Qt::LeftButton);
    settle();
    ASSERT_TRUE((*messages_)->saw(QStringLiteral("The file has been saved to "))) << (*messages_)->lastText().toStdString();

    // The editor shows the new file: the pool of 15/02/1999 and the sample of
    // 5 May, nothing left of its old three samples to save back.
    SpreadGrid* grid = gridOf(editor);
    ASSERT_EQ(grid->MaxCols(), 2);
    EXPECT_EQ(grid->Text(1, 0), QStringLiteral("15/2/1999"));
    EXPECT_EQ(grid->Text(1, 1).toDouble(), 4.0);
    EXPECT_EQ(grid->Text(1, 2).toDouble(), 6.0);
    EXPECT_FALSE(editor->HasUnsavedChanges());
}

TEST_F(InteractionTest, AnImportIntoAFileOpenInAnEditorWithChangesAsksAndReloadsIt)
{
    const QString file = WriteGroupedFile(path(QString()), QStringLiteral("catch"), QStringLiteral("Sardinella"), 10, 1,
                                          {{10, 1, 1999, {1, 2}}});
    const QString source = path(QStringLiteral("old.txt"));
    {
        QFile text(source);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("\"Lutjanus\",\"Gulf 87\",Centimetres\n2\n2 10 14\n3 10 3 15 87\n1\n2\n3\n2 12 4 1 87\n5,6\n");
    }
    EditorWindow* editor = openFile(file);
    ASSERT_NE(editor, nullptr);
    clickCell(gridOf(editor), 1, 1);
    type(QStringLiteral("7"));
    key(Qt::Key_Return);
    ASSERT_TRUE(editor->HasUnsavedChanges());

    frmImport* import = importTyping(source, file);
    ASSERT_NE(import, nullptr);

    // Replacing the file is agreed to, giving up the editor's change is not:
    // nothing is written, the editor keeps its change, the window stays.
    const QByteArray before = FileBytes(file);
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Yes);
    (*messages_)->queueAnswer(MsgResult::No);
    QTest::mouseClick(import->cmdImport[0], Qt::LeftButton);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 2u) << (*messages_)->lastText().toStdString();
    EXPECT_TRUE((*messages_)->messages()[0].text.contains(QStringLiteral("already exists")));
    EXPECT_TRUE((*messages_)->messages()[1].text.contains(QStringLiteral(" is open in an editor that has unsaved changes")));
    EXPECT_TRUE((*messages_)->messages()[1].text.contains(file));
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(gridOf(editor)->Text(1, 1).toDouble(), 7.0);
    EXPECT_TRUE(editor->HasUnsavedChanges());
    EXPECT_TRUE(import->isVisible());

    // Both agreed to: the import is written and the editor shows it.
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Yes);
    (*messages_)->queueAnswer(MsgResult::Yes);
    QTest::mouseClick(import->cmdImport[0], Qt::LeftButton);
    settle();
    ASSERT_TRUE((*messages_)->saw(QStringLiteral("Import completed successfully."))) << (*messages_)->lastText().toStdString();
    SpreadGrid* grid = gridOf(editor);
    ASSERT_EQ(grid->MaxCols(), 2);
    EXPECT_EQ(grid->Text(1, 3).toDouble(), 3.0);
    EXPECT_EQ(grid->Text(2, 2).toDouble(), 5.0);
    EXPECT_FALSE(editor->HasUnsavedChanges());
}

TEST_F(InteractionTest, SaveAsOverTheFileOfAnotherEditorAsksThatEditorOnlyAndReloadsIt)
{
    const QString first = WriteGroupedFile(path(QString()), QStringLiteral("first"), QStringLiteral("Sardinella"), 10, 1,
                                           {{10, 1, 1999, {1, 2}}});
    const QString second = WriteGroupedFile(path(QString()), QStringLiteral("second"), QStringLiteral("Sardinella"), 10,
                                            1, {{10, 1, 1999, {8, 9}}});
    EditorWindow* other = openFile(second);
    ASSERT_NE(other, nullptr);
    clickCell(gridOf(other), 1, 2);
    type(QStringLiteral("3"));
    key(Qt::Key_Return);
    EditorWindow* saving = openFile(first);
    ASSERT_NE(saving, nullptr);
    ASSERT_EQ(main().activeEditor(), saving);
    clickCell(gridOf(saving), 1, 1);
    type(QStringLiteral("5"));
    key(Qt::Key_Return);
    ASSERT_TRUE(other->HasUnsavedChanges());
    ASSERT_TRUE(saving->HasUnsavedChanges());

    const QByteArray before = FileBytes(second);
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
        (*messages_)->clear();
        (*messages_)->queueAnswer(answer);
        (*files_)->queuePath(second);
        main().action(QStringLiteral("mnuFileSaveAs"))->trigger();
        settle();
        // One question, about the other editor: the saving one is not asked about its own changes.
        ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
        EXPECT_TRUE((*messages_)->messages()[0].text.startsWith(QStringLiteral("The file ") + second +
                                                                QStringLiteral(" is open in an editor")));
        if (answer == MsgResult::No) {
            EXPECT_EQ(FileBytes(second), before);
            EXPECT_EQ(saving->Caption(), first);
            EXPECT_TRUE(saving->HasUnsavedChanges());
            EXPECT_EQ(gridOf(other)->Text(1, 2).toDouble(), 3.0);
            EXPECT_TRUE(other->HasUnsavedChanges());
        } else {
            EXPECT_EQ(saving->Caption(), second);
            EXPECT_FALSE(saving->HasUnsavedChanges());
            // The other editor shows what was saved: 5 and 2.
            EXPECT_EQ(gridOf(other)->Text(1, 1).toDouble(), 5.0);
            EXPECT_EQ(gridOf(other)->Text(1, 2).toDouble(), 2.0);
            EXPECT_FALSE(other->HasUnsavedChanges());
            EXPECT_EQ(gridOf(saving)->Text(1, 1).toDouble(), 5.0);
        }
    }
}
