// Results written onto files that already exist: the simulation's typed or
// chosen file names and the three files of the gillnet selection. A file is
// replaced only on Yes; No leaves it byte for byte as it was; a second run
// saved onto the files of the first asks again; a name typed without a folder
// goes where the "..." dialog opens.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"
#include "GroupedFiles.h"
#include "UserGestures.h"

#include "analyses/mortality/frmGillNet.h"
#include "analyses/simulation/frmSimulate.h"
#include "editors/lf/frmLFQ.h"
#include "tools/manipulation/frmPool.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>

namespace {
QString replaceQuestion(const QString& file)
{
    return QStringLiteral("The file ") + file + QStringLiteral(" already exists. Do you want to replace it?");
}

QStringList textsOf(const std::vector<MessageRecord>& messages)
{
    QStringList texts;
    for (const MessageRecord& m : messages)
        texts << m.text;
    return texts;
}

// The files of a folder, in the case they are spelled on disk.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
} // namespace

class ReplaceExistingFileTest : public InteractionTest {
protected:
    frmSimulate* openSimulation()
    {
        main().action(QStringLiteral("SimulMenu"))->trigger();
        settle();
        return qobject_cast<frmSimulate*>(main().analysisWindow(QStringLiteral("frmSimulate")));
    }
    static void run(frmSimulate& w)
    {
        QTest::mouseClick(w.cmdSimulate[frmSimulate::kStart], Qt::LeftButton);
        w.WaitForSimulation();
        settle();
    }
    // The answers queued, Save L/F clicked: the messages shown.
    std::vector<MessageRecord> save(frmSimulate& w, std::initializer_list<MsgResult> answers)
    {
        (*messages_)->clear();
        for (MsgResult a : answers)
            (*messages_)->queueAnswer(a);
        QTest::mouseClick(w.cmdSimulate[frmSimulate::kSave], Qt::LeftButton);
        settle();
        return (*messages_)->messages();
    }
    // Save L/F answered No for both files: each is asked about in turn and
    // left byte for byte as it was. The messages shown.
    std::vector<MessageRecord> saveKeepingBoth(frmSimulate& w, const QString& catches, const QString& population)
    {
        const QByteArray before[2] = {FileBytes(catches), FileBytes(population)};
        const std::vector<MessageRecord> shown = save(w, {MsgResult::No, MsgResult::No});
        EXPECT_EQ(shown.size(), 3u) << textsOf(shown).join('|').toStdString();
        if (shown.size() == 3) {
            EXPECT_EQ(shown[0].text, replaceQuestion(catches));
            EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(shown[1].text, replaceQuestion(population));
        }
        EXPECT_EQ(FileBytes(catches), before[0]);
        EXPECT_EQ(FileBytes(population), before[1]);
        return shown;
    }
};

TEST_F(ReplaceExistingFileTest, SimulatedSamplesTypedOverExistingFilesAreWrittenOnlyOnYesAndEveryRunAsksAgain)
{
    frmSimulate* w = openSimulation();
    ASSERT_NE(w, nullptr);
    const QString catches = path(QStringLiteral("catches.lfq")), population = path(QStringLiteral("population.lfq"));
    ASSERT_TRUE(WriteFileBytes(catches, "the user's catches"));
    ASSERT_TRUE(WriteFileBytes(population, "the user's population"));
    TypeInto(w->txtFile[0], catches);
    TypeInto(w->txtFile[1], population);
    run(*w);
    ASSERT_NE(w->LastResult(), nullptr);

    // No to both: one question per file, both left as they were.
    std::vector<MessageRecord> shown = saveKeepingBoth(*w, catches, population);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, "The simulated catches were not saved: " + QDir::toNativeSeparators(catches) +
                                 " already exists and was kept.\nThe simulated population was not saved: " +
                                 QDir::toNativeSeparators(population) + " already exists and was kept.");
    // Files the user kept are no failure: said as such, without a warning.
    EXPECT_EQ(shown[2].title, "Files Not Saved");
    EXPECT_EQ(shown[2].icon, MsgIcon::Information);

    // No to the catches, Yes to the population: only the population is written.
    shown = save(*w, {MsgResult::No, MsgResult::Yes});
    ASSERT_EQ(shown.size(), 3u) << textsOf(shown).join('|').toStdString();
    EXPECT_EQ(FileBytes(catches), "the user's catches");
    // The title says what was not saved, not that a file was.
    EXPECT_EQ(shown[2].title, "Catches Not Saved");
    EXPECT_EQ(shown[2].icon, MsgIcon::Information);
    ReadLFQ(population);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Simulated species");

    // Saved again: the population written just now is asked about too. Yes
    // writes both; then a second run saved onto the first run's files asks
    // about each again, and No keeps the first run's files.
    shown = save(*w, {MsgResult::Yes, MsgResult::Yes});
    ASSERT_EQ(shown.size(), 3u) << textsOf(shown).join('|').toStdString();
    EXPECT_EQ(shown[1].text, replaceQuestion(population));
    EXPECT_EQ(shown[2].title, "File Saved!");
    ReadLFQ(catches);
    ASSERT_FALSE(ReadError);
    run(*w);
    saveKeepingBoth(*w, catches, population);
}

TEST_F(ReplaceExistingFileTest, FilesChosenWithTheDialogAreWrittenOnceWithoutAQuestionAndAskedAboutOnTheNextSave)
{
    frmSimulate* w = openSimulation();
    ASSERT_NE(w, nullptr);
    const QString catches = path(QStringLiteral("chosen.lfq")), population = path(QStringLiteral("stock.lfq"));
    ASSERT_TRUE(WriteFileBytes(catches, "chosen over"));
    (*files_)->queuePath(catches);
    QTest::mouseClick(w->cmdSimulate[frmSimulate::kBrowseCatches], Qt::LeftButton);
    (*files_)->queuePath(population);
    QTest::mouseClick(w->cmdSimulate[frmSimulate::kBrowsePopulation], Qt::LeftButton);
    run(*w);
    // The dialog asked about the existing file: no question, both written.
    std::vector<MessageRecord> shown = save(*w, {});
    ASSERT_EQ(shown.size(), 1u) << textsOf(shown).join('|').toStdString();
    EXPECT_EQ(shown[0].title, "File Saved!");
    EXPECT_NE(FileBytes(catches), "chosen over");

    // The same names again after another run: both are asked about.
    run(*w);
    saveKeepingBoth(*w, catches, population);
}

TEST_F(ReplaceExistingFileTest, AFileChosenInOneWindowsDialogIsAskedAboutWhenAnotherWindowWritesIt)
{
    const QString source = WriteGroupedFile(path(QString()), QStringLiteral("catch"), QStringLiteral("Sardinella"), 10, 1,
                                            {{10, 1, 1999, {1, 2}}, {20, 3, 1999, {3, 4}}});
    // The simulation's "..." dialog chooses an existing file (the dialog asks
    // whether to replace it), and the simulation writes nothing yet.
    frmSimulate* simulation = openSimulation();
    ASSERT_NE(simulation, nullptr);
    const QString stock = path(QStringLiteral("stock.lfq"));
    ASSERT_TRUE(WriteFileBytes(stock, "the user's stock"));
    (*files_)->queuePath(stock);
    QTest::mouseClick(simulation->cmdSimulate[frmSimulate::kBrowsePopulation], Qt::LeftButton);
    ASSERT_EQ(simulation->txtFile[1]->text(), QDir::toNativeSeparators(stock));

    // The pooling tool, another window, with the same name typed: the
    // simulation's dialog does not answer for it.
    ASSERT_NE(openFile(source), nullptr);
    frmPool* pool = poolFirstTwoSamples();
    ASSERT_NE(pool, nullptr);
    TypeInto(pool->txtPool[3], stock);
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::No);
    QTest::mouseClick(pool->cmdPool[frmPool::kSaveAndExit], Qt::LeftButton);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u) << textsOf((*messages_)->messages()).join('|').toStdString();
    EXPECT_EQ((*messages_)->messages()[0].text, replaceQuestion(stock));
    EXPECT_EQ(FileBytes(stock), "the user's stock");

    // The simulation's own save is what its dialog answered for: no question.
    run(*simulation);
    TypeInto(simulation->txtFile[0], QString());
    const std::vector<MessageRecord> shown = save(*simulation, {});
    ASSERT_EQ(shown.size(), 1u) << textsOf(shown).join('|').toStdString();
    EXPECT_EQ(shown[0].title, "File Saved!");
    ReadLFQ(stock);
    EXPECT_FALSE(ReadError);
}

// A file open in an editor is named in the question, whoever asked before
// (the "..." dialog cannot tell that an editor shows it): an XY file, which
// the XY editor keeps showing once simulated samples replace it, and a
// grouped file, which its editor shows anew. No keeps each byte for byte.
TEST_F(ReplaceExistingFileTest, ASimulatedFileOverAFileOpenInAnEditorNamesTheEditorAndNoKeepsIt)
{
    const QString xy = path(QStringLiteral("growth.xyf"));
    EditorWindow* xyEditor = newFile(QStringLiteral("growth.xyf"));
    ASSERT_NE(xyEditor, nullptr);
    typeLines({QStringLiteral("Growth"), QStringLiteral("Age"), QStringLiteral("Length")});
    clickCell(gridOf(xyEditor), 1, 1);
    type(QStringLiteral("2"));
    key(Qt::Key_Tab);
    type(QStringLiteral("14.5"));
    key(Qt::Key_Return);
    ASSERT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();
    const QString grouped = WriteGroupedFile(path(QString()), QStringLiteral("catch"), QStringLiteral("Sardinella"),
                                             10, 1, {{10, 1, 1999, {1, 2}}, {20, 3, 1999, {3, 4}}});
    auto* lfqEditor = dynamic_cast<frmLFQ*>(openFile(grouped));
    ASSERT_NE(lfqEditor, nullptr);

    frmSimulate* w = openSimulation();
    ASSERT_NE(w, nullptr);
    TypeInto(w->txtFile[1], QString());
    run(*w);
    const QString otherType = "The file " + xy +
                              " is open in an editor. A file of another type replaces it, and the editor keeps what "
                              "it shows, saved in no file until it is saved again. Do you want to replace the file?";
    const QString sameType = "The file " + grouped +
                             " is open in an editor. It will be replaced, and the editor will show the new file. Do "
                             "you want to replace it?";
    struct Case {
        QString file;
        bool chosen; // with the "..." dialog, which asks whether to replace it
        QString question;
    } cases[] = {{xy, false, otherType}, {grouped, true, sameType}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray before = FileBytes(c.file);
        if (c.chosen) {
            (*files_)->queuePath(c.file);
            QTest::mouseClick(w->cmdSimulate[frmSimulate::kBrowseCatches], Qt::LeftButton);
        } else {
            TypeInto(w->txtFile[0], c.file);
        }
        const std::vector<MessageRecord> shown = save(*w, {MsgResult::No});
        ASSERT_EQ(shown.size(), 2u) << textsOf(shown).join('|').toStdString();
        EXPECT_EQ(shown[0].text, c.question);
        EXPECT_EQ(shown[0].title, "File Open in an Editor");
        EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
        EXPECT_TRUE(shown[1].text.startsWith("The simulated catches were not saved: " +
                                             QDir::toNativeSeparators(c.file) + " already exists and was kept."))
            << shown[1].text.toStdString();
        EXPECT_EQ(shown[1].title, "Catches Not Saved");
        EXPECT_EQ(FileBytes(c.file), before);
    }
    // Both editors show what they showed and hold nothing unsaved.
    EXPECT_EQ(gridOf(xyEditor)->Text(2, 1).toDouble(), 14.5);
    EXPECT_FALSE(xyEditor->HasUnsavedChanges());
    EXPECT_EQ(lfqEditor->txtLFQ[0]->text(), "Sardinella");
    EXPECT_FALSE(lfqEditor->HasUnsavedChanges());

    // Yes over the XY file: the XY editor says its file was replaced by what
    // it cannot read and keeps its point, unsaved; the file holds the samples.
    TypeInto(w->txtFile[0], xy);
    std::vector<MessageRecord> replaced = save(*w, {MsgResult::Yes});
    QStringList texts = textsOf(replaced);
    ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
    EXPECT_EQ(texts[0], otherType);
    EXPECT_EQ(texts[1], "The file " + xy +
                            " was replaced by a file of another type. This editor keeps what it shows; save it to "
                            "write the file again.");
    EXPECT_EQ(replaced[2].title, "File Saved!");
    EXPECT_EQ(gridOf(xyEditor)->Text(2, 1).toDouble(), 14.5);
    EXPECT_TRUE(xyEditor->HasUnsavedChanges());
    ReadLFQ(xy);
    EXPECT_FALSE(ReadError);

    // Yes over the grouped file: its editor shows the simulated samples.
    TypeInto(w->txtFile[0], grouped);
    replaced = save(*w, {MsgResult::Yes});
    texts = textsOf(replaced);
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_EQ(texts[0], sameType);
    EXPECT_EQ(replaced[1].title, "File Saved!");
    EXPECT_EQ(lfqEditor->txtLFQ[0]->text(), "Simulated species");
    EXPECT_FALSE(lfqEditor->HasUnsavedChanges());
}

TEST_F(ReplaceExistingFileTest, ANameTypedWithoutAFolderIsSavedWhereTheDialogOpens)
{
    frmSimulate* w = openSimulation();
    ASSERT_NE(w, nullptr);
    // The population chosen in a folder of its own: the dialogs open there from now on.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("work"))));
    const QString population = path(QStringLiteral("work/stock.lfq"));
    (*files_)->queuePath(population);
    QTest::mouseClick(w->cmdSimulate[frmSimulate::kBrowsePopulation], Qt::LeftButton);
    TypeInto(w->txtFile[0], QStringLiteral("bare.lfq"));
    run(*w);
    const QString expected = path(QStringLiteral("work/bare.lfq"));
    const std::vector<MessageRecord> shown = save(*w, {});
    ASSERT_EQ(shown.size(), 1u) << textsOf(shown).join('|').toStdString();
    EXPECT_TRUE(shown[0].text.startsWith("The simulated catches were saved to " + QDir::toNativeSeparators(expected) +
                                         "."))
        << shown[0].text.toStdString();
    ReadLFQ(expected);
    EXPECT_FALSE(ReadError);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("bare.lfq"))));
}

TEST_F(ReplaceExistingFileTest, GillnetSaveNamesTheExistingFilesInOneQuestionAndKeepsTheChosenExtension)
{
    frmGillNet* w = openGillnetOnTwoNets();
    ASSERT_NE(w, nullptr);
    w->cmbGillnet[0]->setCurrentIndex(0);
    w->cmbGillnet[1]->setCurrentIndex(1);
    TypeInto(w->txtGillnet[6], QStringLiteral("4"));
    TypeInto(w->txtGillnet[7], QStringLiteral("5"));
    QTest::mouseClick(w->cmdGillnet[frmGillNet::kCompute], Qt::LeftButton);
    ASSERT_TRUE(w->fitted()) << (*messages_)->lastText().toStdString();

    const QString gill = path(QStringLiteral("gill.prb")), gill1 = path(QStringLiteral("gill1.prb")),
                  gill2 = path(QStringLiteral("gill2.prb"));
    auto saveAs = [&](const QString& chosen, std::initializer_list<MsgResult> answers) {
        (*messages_)->clear();
        for (MsgResult a : answers)
            (*messages_)->queueAnswer(a);
        (*files_)->queuePath(chosen);
        QTest::mouseClick(w->cmdGillnet[frmGillNet::kSave], Qt::LeftButton);
        settle();
        return (*messages_)->messages();
    };

    // Only the last of the three exists: the confirmation, then the usual question about it.
    ASSERT_TRUE(WriteFileBytes(gill2, "net B of last year"));
    std::vector<MessageRecord> shown = saveAs(gill, {MsgResult::Yes, MsgResult::No});
    ASSERT_EQ(shown.size(), 2u) << textsOf(shown).join('|').toStdString();
    EXPECT_EQ(shown[0].text, "The cumulative probability curve will be saved on " + gill +
                                 " and the selection curve for the two gillnets will be saved on " + gill1 + " and " +
                                 gill2 + " respectively. Do you want to continue?");
    EXPECT_EQ(shown[1].text, replaceQuestion(gill2));
    EXPECT_EQ(filesIn(path(QString())), QStringList({"gill2.prb", "nets.LFQ"}));

    // All three exist; the dialog asked about the one it returned, so the
    // question names the other two. No writes none of them.
    const std::map<QString, QByteArray> old = {
        {gill, "sum of last year"}, {gill1, "net A of last year"}, {gill2, "net B of last year"}};
    for (const auto& [file, bytes] : old)
        ASSERT_TRUE(WriteFileBytes(file, bytes));
    shown = saveAs(gill, {MsgResult::Yes, MsgResult::No});
    ASSERT_EQ(shown.size(), 2u) << textsOf(shown).join('|').toStdString();
    EXPECT_EQ(shown[1].text, "The files " + gill1 + " and " + gill2 + " already exist. Do you want to replace them?");
    EXPECT_EQ(shown[1].buttons, MsgButtons::YesNo);
    for (const auto& [file, bytes] : old)
        EXPECT_EQ(FileBytes(file), bytes) << file.toStdString();

    // Yes writes the three, in the case of the chosen extension and no other.
    shown = saveAs(gill, {MsgResult::Yes, MsgResult::Yes});
    ASSERT_EQ(shown.size(), 2u) << textsOf(shown).join('|').toStdString();
    EXPECT_EQ(filesIn(path(QString())), QStringList({"gill.prb", "gill1.prb", "gill2.prb", "nets.LFQ"}));
    for (const auto& [file, bytes] : old) {
        ReadPRB(file);
        EXPECT_FALSE(ReadError) << file.toStdString();
        EXPECT_EQ(ActiveDataHeader.NumClasses, 30) << file.toStdString();
    }
}
