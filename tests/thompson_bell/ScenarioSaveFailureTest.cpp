// A scenario that cannot be written (a full disk): every save of the editor
// says so once, in the words of the other editors, and leaves the file and
// the window's unsaved state as they were.
#include "TBFixtures.h"
#include "WindowWaits.h"

#include "core/MessageService.h"
#include "editors/other/frmScenario.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ScenarioSaveFailureTest : public TempDirTest {};

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ScenarioSaveFailureTest, AFullDiskIsToldOnceAndTheFileStays)
{
    const QString species = WriteSpeciesTable(dir_.path(), QStringLiteral("sardine"), SmallSpecies());
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
    PutScenarioHeader(scenario, {QStringLiteral("Coastal"), QStringLiteral("kept")});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), species}});
    const QByteArray before = Bytes(scenario);

    ScopedScriptedResponder messages;
    frmScenario w;
    w.SetCaption(scenario);
    w.show();
    ASSERT_TRUE(WaitExposed(&w));
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(w.OpenFile());
    w.txtSCE[0]->setFocus();
    w.txtSCE[0]->selectAll();
    messages->clear();
    {
        // No file may grow past 1 kB: the change cannot be written, and the
        // system's own words say why.
        ScopedFileSizeLimit full(1024);
        QTest::keyClicks(w.txtSCE[0], QStringLiteral("Offshore"));
        QTest::keyClick(w.txtSCE[0], Qt::Key_Return); // ends the title: the header is written at once
        ASSERT_EQ(messages->messages().size(), 1u);
        const QString expected =
            QStringLiteral("The file %1 cannot be saved: File too large; the file was left as it was.").arg(scenario);
        EXPECT_EQ(messages->lastText().toStdString(), expected.toStdString());
        EXPECT_EQ(messages->messages()[0].title, "Save Failed");

        messages->clear();
        EXPECT_FALSE(w.SaveFile());
        ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
        EXPECT_EQ(messages->lastText().toStdString(), expected.toStdString());
        EXPECT_FALSE(w.IsSaved());
    }
    EXPECT_EQ(Bytes(scenario), before);
    EXPECT_EQ(ReadScenario(scenario).header.title, "Coastal");
    // With room again the same save goes through.
    messages->clear();
    EXPECT_TRUE(w.SaveFile()) << messages->lastText().toStdString();
    EXPECT_EQ(ReadScenario(scenario).header.title, "Offshore");
}

} // namespace
