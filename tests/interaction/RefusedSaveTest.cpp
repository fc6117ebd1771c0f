// Ctrl+S on an editor whose contents a check refuses (a required field left
// empty, a row with an empty cell, a selection length missing): the message
// says why, and the file keeps every byte it had. Every check runs before
// anything is written, in every editor.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"

#include "ScenarioFiles.h"

#include "editors/other/frmScenario.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

// The refusal of an empty cell, which names the column by its title.
QString emptyCell(int row, const char* column)
{
    return QStringLiteral("The cell in row %1, column %2 is empty. Please correct the input.")
        .arg(row)
        .arg(QString::fromUtf8(column));
}

} // namespace

class RefusedSaveTest : public InteractionTest {
protected:
    // A first row whose first cell is typed and the next left empty.
    void halfRow(EditorWindow* editor, int row)
    {
        clickCell(gridOf(editor), 1, row);
        type(QStringLiteral("2"));
        key(Qt::Key_Tab);
    }
    // A new file with its species name typed, then half a row.
    EditorWindow* speciesThenHalfRow(const QString& file)
    {
        EditorWindow* editor = newFile(file);
        if (!editor)
            return nullptr;
        type(QStringLiteral("Sardinella"));
        halfRow(editor, 1);
        return editor;
    }
};

TEST_F(RefusedSaveTest, ARefusedSaveLeavesTheFileByteIdenticalInEveryEditor)
{
    struct Case {
        const char* file;
        // Opens the editor and makes what its save refuses.
        std::function<EditorWindow*()> refusal;
        QString message; // the first message of the refused save
    };
    const std::vector<Case> cases = {
        {"stock.lfq", [this] { return newFile(QStringLiteral("stock.lfq")); },
         QStringLiteral("The fields Class interval, Smallest midlength and Species name are required. Please fill appropriate values.")},
        {"stock.ulf", [this] { return newFile(QStringLiteral("stock.ulf")); },
         QStringLiteral("The field Species name is required. Please fill appropriate values.")},
        {"stock.vlf", [this] { return newFile(QStringLiteral("stock.vlf")); },
         QStringLiteral("The field Species name is required. Please fill appropriate values.")},
        {"means.msd", [this] { return newFile(QStringLiteral("means.msd")); },
         QStringLiteral("The field Species name is required. Please fill appropriate values.")},
        {"ages.laa",
         [this] { return speciesThenHalfRow(QStringLiteral("ages.laa")); },
         emptyCell(1, "'Length'")},
        {"tags.gin",
         [this] { return speciesThenHalfRow(QStringLiteral("tags.gin")); },
         emptyCell(1, "2 ('Month')")},
        {"catch.caa",
         [this] { return speciesThenHalfRow(QStringLiteral("catch.caa")); },
         emptyCell(1, "'Catch'")},
        {"capture.prb", [this] { return newFile(QStringLiteral("capture.prb")); },
         QStringLiteral("The fields Species name and Other identifier are required. Please fill appropriate values.")},
        {"growth.xyf",
         [this] {
             EditorWindow* w = newFile(QStringLiteral("growth.xyf"));
             typeLines({QStringLiteral("Growth"), QStringLiteral("Age"), QStringLiteral("Length")});
             halfRow(w, 1);
             return w;
         },
         emptyCell(1, "'Y'")},
        {"prices.val", [this] { return newFile(QStringLiteral("prices.val")); },
         QStringLiteral("The fields Currency and Species name are required. Please fill appropriate values.")},
        // A species table with its name but none of its numbers.
        {"stock.spc",
         [this] {
             EditorWindow* w = newFile(QStringLiteral("stock.spc"));
             type(QStringLiteral("Sardinella"));
             return w;
         },
         QStringLiteral("The fields Smallest Class Lower Limit, Class size, Number of length groups, Terminal Fishing "
                        "Mortality (Ft), Natural Mortality (M), Asymptotic length (Loo), VBGF Growth Constant (K) and "
                        "Recruitment to the Fishery are required. Please fill appropriate values.")},
        {"trawl2.flt", [this] { return newFile(QStringLiteral("trawl2.flt")); },
         QStringLiteral("The fields Name of the fleet and Remarks are required. Please fill appropriate values.")},
        // The scenario's pair with its L75 erased, then its title typed over
        // (the title box keeps the focus, so only the save would store it):
        // a header written before the selection's check would change the file.
        {"coast.sce",
         [this] {
             auto* w = dynamic_cast<frmScenario*>(openFile(WriteOnePairScenario(path(QString()))));
             if (!w)
                 return static_cast<EditorWindow*>(nullptr);
             QTabBar* bar = w->tabSCE->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
             settle();
             QTest::mouseClick(w->txtSCE[3], Qt::LeftButton);
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_Delete);
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
             settle();
             QTest::mouseClick(w->txtSCE[0], Qt::LeftButton);
             key(Qt::Key_A, Qt::ControlModifier);
             type(QStringLiteral("Another coast"));
             if (w->txtSCE[0]->text() != QStringLiteral("Another coast") || !w->txtSCE[0]->hasFocus())
                 ADD_FAILURE() << "the title was not typed into";
             return static_cast<EditorWindow*>(w);
         },
         QStringLiteral("The L75 input cannot be empty. Please correct entries. Data will not be recorded.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EditorWindow* editor = c.refusal();
        ASSERT_NE(editor, nullptr) << (*messages_)->lastText().toStdString();
        const QString file = editor->Caption();
        const QByteArray before = FileBytes(file);
        ASSERT_FALSE(before.isEmpty());
        (*messages_)->clear();
        key(Qt::Key_S, Qt::ControlModifier);
        settle();
        ASSERT_FALSE((*messages_)->messages().empty()) << "the save was not refused";
        EXPECT_EQ((*messages_)->messages()[0].text.toStdString(), c.message.toStdString());
        EXPECT_EQ(FileBytes(file), before) << "the refused save wrote into the file";
    }
}
