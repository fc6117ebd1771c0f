// The species table editor: opened by File Open (also on a table the
// length-structured analysis wrote), the groups rebuilt from the header,
// Enter in the grid, checked saves, the report, Save As and closing.
#include "TestEnvironment.h"
#include "UserGestures.h"

#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"
#include "datafiles/SPCFile.h"
#include "analyses/vpa_prediction/ThompsonBell.h"
#include "editors/other/RegisterOtherEditors.h"
#include "editors/other/frmSPC.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextEdit>

#include <map>

namespace {

SpeciesTable Stored(int fRecords, int valueRecords, bool descending)
{
    SpeciesTable t;
    t.hasHeader = true;
    t.header = {"Saurida", "from the analysis", 10, 2, 4, 0.5, 0.3, 40, 0.6, 1234.567, 0.01, 3};
    for (int g = 1; g <= fRecords; ++g)
        t.fArray.push_back({10.0 + 2 * (g - 1), g == 1 ? 0.0 : 0.1 * g}); // F = 0 kept as stored
    for (int g = 1; g <= valueRecords; ++g)
        t.values.push_back({10.0 + 2 * (g - 1), 2.5 * g});
    if (descending) {
        std::reverse(t.fArray.begin(), t.fArray.end());
        std::reverse(t.values.begin(), t.values.end());
    }
    return t;
}

class SPCEditorTest : public TempDirTest {
protected:
    void SetUp() override
    {
        ResetSharedData();
        RegisterOtherEditors();
        main = std::make_unique<frmMain>();
        main->ShowAsStored();
        QApplication::setActiveWindow(main.get());
    }
    void TearDown() override
    {
        for (int i = 0; i < 8; ++i)
            messages->queueAnswer(MsgResult::No); // unsaved windows close without saving
        main.reset();
        SetActiveFilePath(kNoActiveFile);
    }
    frmSPC* open(const QString& file)
    {
        ScopedScriptedFileDialog dialog;
        dialog->queuePath(file);
        main->action("mnuFileOpen")->trigger();
        return dynamic_cast<frmSPC*>(main->activeEditor());
    }
    static void type(QLineEdit* box, const QString& text) { TypeOver(box, text); }
    static void leave(frmSPC& e, QLineEdit* box, const QString& text)
    {
        type(box, text);
        e.txtSPC[0]->setFocus(); // focus out of the box
    }
    static QString cell(frmSPC& e, int c, int r) { return e.grdData()->Text(c, r); }

    ScopedScriptedResponder messages;
    std::unique_ptr<frmMain> main;
};
} // namespace

TEST_F(SPCEditorTest, OpensADescendingTableAscendingAndSaysSo)
{
    const QString file = path("stock.SPC");
    ASSERT_TRUE(WriteSpeciesTable(file, Stored(8, 8, true), ComputedFrom::NoFile()));
    frmSPC* e = open(file);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), file);
    EXPECT_EQ(ActiveFilePath(), file);
    // 8 pairs stored in descending order: 8 rows, and the user is told of the order.
    ASSERT_EQ(e->grdData()->MaxRows(), 8);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), "The records are not stored in ascending order of length: the rows show each "
                                    "pair in ascending order, and saving stores them so.");
    EXPECT_TRUE(e->IsSaved());
    EXPECT_EQ(e->txtSPC[0]->text(), "Saurida");
    EXPECT_EQ(e->rtxt->toPlainText(), "from the analysis");
    EXPECT_EQ(e->txtSPC[10]->text(), "4");
    EXPECT_EQ(e->txtSPC[7]->text(), "1234.57");
    EXPECT_EQ(e->txtSPC[8]->text(), "0.01");
    // Descending records show ascending; To = From + class size; F = 0 as stored.
    EXPECT_EQ(cell(*e, 1, 1).toDouble(), 10);
    EXPECT_EQ(cell(*e, 2, 1).toDouble(), 12);
    EXPECT_EQ(cell(*e, 3, 1).toDouble(), 0);
    EXPECT_EQ(cell(*e, 1, 8).toDouble(), 24);
    EXPECT_FLOAT_EQ(cell(*e, 4, 8).toFloat(), 20);

    // The focus passing through the layout boxes, nothing typed, rebuilds
    // nothing: the plus groups past NoGroups stay.
    for (int box : {1, 2, 10, 0})
        e->txtSPC[static_cast<std::size_t>(box)]->setFocus();
    EXPECT_EQ(e->grdData()->MaxRows(), 8);
    EXPECT_TRUE(e->IsSaved());

    // Saved as it shows: 8 rows, F = 0 kept, ascending; NoGroups 4 beside
    // them, the rows past the groups being the plus groups the analysis wrote.
    ASSERT_TRUE(e->SaveFile()) << messages->lastText().toStdString();
    SpeciesTable t;
    ASSERT_TRUE(ReadSpeciesTable(file, t));
    EXPECT_EQ(t.header.noGroups, 4);
    ASSERT_EQ(t.fArray.size(), 8u);
    EXPECT_EQ(t.fArray[0].value, 0);
    EXPECT_EQ(t.fArray[0].lengthClass, 10);
    EXPECT_EQ(t.values[7].value, 20);
    // The recruitment shown as "1234.57" and not typed over is saved as stored.
    EXPECT_EQ(t.header.recruit, 1234.567);

    // A header with empty arrays is refused and opens no window.
    const int windows = static_cast<int>(main->mdiArea()->subWindowList().size());
    SpeciesTable emptyArrays = Stored(0, 0, false);
    ASSERT_TRUE(WriteSpeciesTable(path("empty-arrays.spc"), emptyArrays, ComputedFrom::NoFile()));
    messages->clear();
    open(path("empty-arrays.spc"));
    EXPECT_EQ(static_cast<int>(main->mdiArea()->subWindowList().size()), windows);
    EXPECT_EQ(messages->lastText(), FileRefusalMessage(path("empty-arrays.spc"), "the table \"F-array\" holds no records"));
}

TEST_F(SPCEditorTest, RefusesHeaderValuesNoProjectionCanHold)
{
    const QString file = path("stock.spc");
    ASSERT_TRUE(WriteSpeciesTable(file, Stored(4, 4, false), ComputedFrom::NoFile()));
    frmSPC* e = open(file);
    ASSERT_NE(e, nullptr);
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();
    // Values the projection refuses (SpeciesHeaderFields) are not saved either.
    const struct {
        int box;
        const char* text;
        const char* name; // the label as the message quotes it, never twice
    } refused[] = {{7, "1e37", "\"Recruitment to the Fishery\""},
                   {7, "1000000000000001", "\"Recruitment to the Fishery\""},
                   {7, "-5", "\"Recruitment to the Fishery\""},
                   {9, "1e308", "'b' Coefficient"},
                   {9, "10.5", "'b' Coefficient"},
                   {6, "1e-30", "\"VBGF Growth Constant (K)\""},
                   {5, "1e38", "\"Asymptotic length (Loo)\""},
                   {4, "1e30", "\"Natural Mortality (M)\""},
                   {8, "-0.01", "'a' Coefficient"},
                   {3, "-1", "\"Terminal Fishing Mortality (Ft)\""},
                   {1, "-5", "\"Smallest Class Lower Limit\""}};
    const char* const sound[10] = {"", "10", "2", "0.5", "0.3", "40", "0.6", "1234.57", "0.01", "3"};
    for (const auto& c : refused) {
        for (int box = 3; box <= 9; ++box)
            type(e->txtSPC[static_cast<std::size_t>(box)], QLatin1String(sound[box]));
        type(e->txtSPC[1], QLatin1String(sound[1]));
        type(e->txtSPC[static_cast<std::size_t>(c.box)], c.text);
        messages->clear();
        EXPECT_FALSE(e->SaveFile()) << c.text;
        ASSERT_EQ(messages->messages().size(), 1u) << c.text;
        EXPECT_TRUE(messages->lastText().startsWith(QStringLiteral("The %1 must be from ").arg(c.name)))
            << messages->lastText().toStdString();
        EXPECT_EQ(messages->messages()[0].title, "Invalid Data");
        EXPECT_FALSE(e->IsSaved()) << c.text;
    }
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
    stored.close();
    // The largest recruitment allowed is saved.
    type(e->txtSPC[1], QLatin1String(sound[1]));
    type(e->txtSPC[7], "1e15");
    type(e->txtSPC[9], "10");
    ASSERT_TRUE(e->SaveFile()) << messages->lastText().toStdString();
    SpeciesTable t;
    ASSERT_TRUE(ReadSpeciesTable(file, t));
    EXPECT_FLOAT_EQ(static_cast<float>(t.header.recruit), 1e15f);
    EXPECT_FLOAT_EQ(static_cast<float>(t.header.b), 10.0f);
}

TEST_F(SPCEditorTest, HeaderRebuildsTheGroupsAndSavesAreChecked)
{
    {
        ScopedScriptedFileDialog dialog;
        dialog->queuePath(path("new.spc"));
        messages->queueAnswer(MsgResult::Yes); // "usually created through the length-structured VPA"
        main->action("mnuFileNew")->trigger();
    }
    auto* e = dynamic_cast<frmSPC*>(main->activeEditor());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->grdData()->MaxRows(), 0);
    EXPECT_EQ(e->txtSPC[8]->text(), "0.0001");

    type(e->txtSPC[0], "Nemipterus");
    type(e->txtSPC[1], "10");
    type(e->txtSPC[2], "2");
    leave(*e, e->txtSPC[10], "5");
    ASSERT_EQ(e->grdData()->MaxRows(), 5);
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(cell(*e, 1, r).toDouble(), 10 + 2 * (r - 1)) << r;
        EXPECT_EQ(cell(*e, 2, r).toDouble(), 12 + 2 * (r - 1)) << r;
    }
    for (int r = 1; r <= 5; ++r) {
        e->grdData()->SetText(3, r, QString::number(0.1 * r));
        e->grdData()->SetText(4, r, "1");
    }
    // 5 -> 3 keeps F and Value of rows 1..3; back to 5 gives empty rows 4, 5.
    leave(*e, e->txtSPC[10], "3");
    ASSERT_EQ(e->grdData()->MaxRows(), 3);
    EXPECT_EQ(cell(*e, 3, 3).toDouble(), 0.3);
    leave(*e, e->txtSPC[10], "5");
    ASSERT_EQ(e->grdData()->MaxRows(), 5);
    EXPECT_TRUE(cell(*e, 3, 4).isEmpty());

    // Whole numbers of groups, halves to even; 0.4 gives none.
    struct Groups {
        const char* text;
        int rows;
    };
    for (const Groups g : {Groups{"2.5", 2}, Groups{"3.5", 4}, Groups{"0.4", 0}, Groups{"-1", 0}}) {
        leave(*e, e->txtSPC[10], g.text);
        EXPECT_EQ(e->grdData()->MaxRows(), g.rows) << g.text;
    }
    // Text in a layout box: a message naming it, nothing rebuilt.
    messages->clear();
    leave(*e, e->txtSPC[2], "two");
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().contains("Class size"));
    type(e->txtSPC[2], "2");
    leave(*e, e->txtSPC[10], "40000");
    EXPECT_TRUE(messages->lastText().contains("32767"));

    // An empty grid is not saved: such a file could not be opened again.
    // (Every header number as the projection needs it, so that the grid is reached.)
    type(e->txtSPC[3], "0.5");
    type(e->txtSPC[4], "0.3");
    type(e->txtSPC[5], "45");
    type(e->txtSPC[6], "0.5");
    type(e->txtSPC[7], "1000");
    leave(*e, e->txtSPC[10], "0");
    messages->clear();
    EXPECT_FALSE(e->SaveFile());
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().startsWith("There are no length groups to save."));
    SpeciesTable t;
    ASSERT_TRUE(ReadSpeciesTable(path("new.spc"), t));
    EXPECT_FALSE(t.hasHeader);

    // A row with an empty cell, or a header number that is not one: refused.
    leave(*e, e->txtSPC[10], "3");
    for (int r = 1; r <= 3; ++r)
        e->grdData()->SetText(3, r, "0.2");
    e->grdData()->SetText(4, 1, "1");
    e->grdData()->SetText(4, 2, "1");
    messages->clear();
    EXPECT_FALSE(e->SaveFile());
    EXPECT_EQ(messages->lastText(), "The cell in row 3, column 'Value' is empty. Please correct the input.");
    e->grdData()->SetText(4, 3, "1");
    type(e->txtSPC[4], "0.3x");
    EXPECT_FALSE(e->SaveFile());
    EXPECT_TRUE(messages->lastText().contains("Natural Mortality (M)"));
    EXPECT_FALSE(e->IsSaved());
    type(e->txtSPC[4], "0.3");
    ASSERT_TRUE(e->SaveFile()) << messages->lastText().toStdString();
    EXPECT_TRUE(e->IsSaved());
    ASSERT_TRUE(ReadSpeciesTable(path("new.spc"), t));
    EXPECT_EQ(t.header.noGroups, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(t.header.m), 0.3f);
    ASSERT_EQ(t.fArray.size(), 3u);
    EXPECT_EQ(t.fArray[2].lengthClass, 14);

    // Enter in "Value" of row 2 goes to "F-array" of row 3.
    e->grdData()->setFocus();
    e->grdData()->SetActiveCell(4, 2);
    QTest::keyClick(e->grdData(), Qt::Key_Return);
    EXPECT_EQ(e->grdData()->ActiveCol(), 3);
    EXPECT_EQ(e->grdData()->ActiveRow(), 3);

    // The report: 3 rows give 17, data in rows 15..17, remarks in row 17.
    e->rtxt->setPlainText("checked");
    ASSERT_TRUE(e->GenerateOutput());
    SpreadGrid& out = *e->grdOutput();
    EXPECT_EQ(out.MaxRows(), 17);
    EXPECT_EQ(out.Text(1, 2), "Species Table");
    EXPECT_EQ(out.Text(1, 11), "Recruitment size:");
    EXPECT_EQ(out.Text(5, 13), "F");
    EXPECT_EQ(out.Text(2, 15).toDouble(), 1);
    EXPECT_EQ(out.Text(3, 17).toDouble(), 14);
    EXPECT_EQ(out.Text(1, 17), "Remarks: checked");

    // Export as tab-delimited text.
    {
        ScopedScriptedFileDialog dialog;
        dialog->queuePath(path("table.tab"));
        e->Export();
    }
    QFile tab(path("table.tab"));
    ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tab.readAll().contains("Species Table"));

    // Closing with changes: Cancel keeps the window open.
    e->grdData()->SetText(3, 1, "0.9");
    type(e->txtSPC[3], "0.6");
    ASSERT_FALSE(e->IsSaved());
    messages->queueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(main->close());
    bool open = false;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        open = open || sub->widget() == e;
    EXPECT_TRUE(open);
}

namespace {
// The Thompson and Bell projection of one species table as the prediction
// window reads it, fished by one fleet over every group.
ThompsonBellResult Project(const QString& file)
{
    SpeciesTable t;
    EXPECT_TRUE(ReadSpeciesTable(file, t));
    ThompsonBellInput in;
    in.species.push_back(ProjectionTable(t, "Saurida", file));
    in.fleets.push_back(FleetEffort{});
    in.catches = {{std::vector<double>(static_cast<std::size_t>(t.header.noGroups), 1.0)}};
    ThompsonBellResult r;
    QString message;
    EXPECT_TRUE(ThompsonBell(in, r, &message)) << message.toStdString();
    return r;
}

void ExpectSameProjection(const ThompsonBellResult& a, const ThompsonBellResult& b)
{
    ASSERT_EQ(a.groupCount, b.groupCount);
    EXPECT_EQ(a.yield, b.yield);
    EXPECT_EQ(a.biomass, b.biomass);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.totalValue, b.totalValue);
}
} // namespace

TEST_F(SPCEditorTest, TellsAndRefusesAGroupWithoutItsRecordsAsTheProjectionDoes)
{
    // Four groups of 2 from 10: 10-12, 12-14, 14-16, 16-18. Each length has
    // its own F and value (exact in 32 bits), so that a record shown beside
    // another length's partner shows.
    const auto fOf = [](double length) { return 0.125 * (length - 8); };
    const auto valueOf = [](double length) { return 0.25 * length + 1; };
    const auto records = [](const std::vector<double>& ls, auto of) {
        std::vector<SpeciesTableRecord> r;
        for (double l : ls)
            r.push_back({l, of(l)});
        return r;
    };
    struct Case {
        const char* name;
        std::vector<double> fLengths, valueLengths; // in stored order
        QString problem;                            // as the editor and the projection name it
        bool savedOnceFilled;                       // filling the empty cells is the whole cure
    };
    const Case cases[] = {
        {"both arrays lack 14",
         {10, 12, 16, 18},
         {10, 12, 16, 18},
         "length group 3 (14 to 16) has no record of length 14",
         false},
        {"both arrays repeat 12",
         {10, 12, 12, 14, 16},
         {12, 10, 12, 16, 14},
         "length group 2 (12 to 14) has 2 records of length 12",
         false},
        {"[Value] lacks 14",
         {16, 14, 12, 10},
         {10, 12, 16},
         "length group 3 (14 to 16) has no record of length 14 in [Value]",
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeciesTable stored = Stored(0, 0, false);
        stored.fArray = records(c.fLengths, fOf);
        stored.values = records(c.valueLengths, valueOf);
        const QString file = path(QStringLiteral("groups%1.spc").arg(++n));
        ASSERT_TRUE(WriteSpeciesTable(file, stored, ComputedFrom::NoFile()));

        // The projection refuses it, naming the group and its length.
        SpeciesTable read;
        ASSERT_TRUE(ReadSpeciesTable(file, read));
        ThompsonBellInput in;
        in.species.push_back(ProjectionTable(read, "Saurida", file));
        in.fleets.push_back(FleetEffort{});
        in.catches = {{std::vector<double>(4, 1.0)}};
        ThompsonBellResult r;
        QString refusal;
        EXPECT_FALSE(ThompsonBell(in, r, &refusal));
        EXPECT_TRUE(refusal.endsWith(", but " + c.problem + ".")) << refusal.toStdString();

        // The editor tells the same on opening, one row per length as stored,
        // the cell of a missing record empty.
        messages->clear();
        frmSPC* e = open(file);
        ASSERT_NE(e, nullptr);
        ASSERT_FALSE(messages->messages().empty());
        EXPECT_TRUE(messages->messages().front().text.startsWith(
            "Each length group takes the [F-array] and [Value] records whose length is its lower limit, as the "
            "Thompson and Bell projection takes them, but:\n- " +
            c.problem + ".\n"))
            << messages->messages().front().text.toStdString();
        std::vector<double> all = c.fLengths;
        all.insert(all.end(), c.valueLengths.begin(), c.valueLengths.end());
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        const int rows = static_cast<int>(std::max(c.fLengths.size(), c.valueLengths.size()));
        ASSERT_EQ(e->grdData()->MaxRows(), rows);
        for (int row = 1; row <= rows; ++row) {
            const double l = cell(*e, 1, row).toDouble();
            EXPECT_TRUE(cell(*e, 3, row).isEmpty() || cell(*e, 3, row).toDouble() == fOf(l)) << row;
            EXPECT_TRUE(cell(*e, 4, row).isEmpty() || cell(*e, 4, row).toDouble() == valueOf(l)) << row;
        }

        // Saving, the empty cells filled in: refused with the same words
        // while a group still lacks its row or has two, the file unchanged.
        for (int row = 1; row <= rows; ++row)
            for (int col : {3, 4})
                if (cell(*e, col, row).isEmpty())
                    e->grdData()->SetText(col, row, "1");
        const QByteArray before = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        messages->clear();
        if (c.savedOnceFilled) {
            ASSERT_TRUE(e->SaveFile()) << messages->lastText().toStdString();
            ASSERT_TRUE(ReadSpeciesTable(file, read));
            EXPECT_TRUE(SpeciesArraysByGroup(read).problems.isEmpty());
        } else {
            EXPECT_FALSE(e->SaveFile());
            ASSERT_EQ(messages->messages().size(), 1u);
            EXPECT_EQ(messages->lastText(),
                      "Each length group takes the [F-array] and [Value] records whose length is its lower limit, and "
                      "each row is saved as one record of each, but " +
                          c.problem +
                          ". Please correct the \"From\" column or the \"Smallest Class Lower Limit\", \"Class size\" "
                          "and \"Number of length groups\".");
            QFile after(file);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), before);
        }
        e->close();
    }
}

TEST_F(SPCEditorTest, OneLengthStoredIn64AndIn32BitsIsOneRowAndOneGroup)
{
    // The lower limit 22.3 and the [F-array] lengths as 64-bit numbers, the
    // [Value] lengths as 32-bit ones, as a table saved by two programs holds
    // them: they show alike and are one length.
    SpeciesTable stored = Stored(0, 0, false);
    stored.header.lowerLimit = 22.3;
    stored.header.loo = 45;
    for (int g = 0; g < 4; ++g) {
        const double length = 22.3 + 2 * g;
        stored.fArray.push_back({length, 0.25 * (g + 1)});
        stored.values.push_back({double(float(length)), 2.0 + g});
    }
    ASSERT_NE(stored.fArray[0].lengthClass, stored.values[0].lengthClass);
    const QString file = path("mixed.spc");
    ASSERT_TRUE(WriteSpeciesTable(file, stored, ComputedFrom::NoFile()));
    const ThompsonBellResult before = Project(file);

    messages->clear();
    frmSPC* e = open(file);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ASSERT_EQ(e->grdData()->MaxRows(), 4);
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(cell(*e, 1, r), QString::number(22.3 + 2 * (r - 1))) << r;
        EXPECT_EQ(cell(*e, 3, r).toDouble(), 0.25 * r) << r;
        EXPECT_EQ(cell(*e, 4, r).toDouble(), 1.0 + r) << r;
    }
    // Saved as shown, a remark typed: one record of each length in each
    // array, and the projection unchanged.
    e->rtxt->setFocus();
    QTest::keyClicks(e->rtxt, " checked");
    ASSERT_TRUE(e->SaveFile()) << messages->lastText().toStdString();
    SpeciesTable saved;
    ASSERT_TRUE(ReadSpeciesTable(file, saved));
    ASSERT_EQ(saved.fArray.size(), 4u);
    ASSERT_EQ(saved.values.size(), 4u);
    EXPECT_TRUE(SpeciesArraysByGroup(saved).problems.isEmpty());
    ExpectSameProjection(Project(file), before);
}

TEST_F(SPCEditorTest, TablesStoredOutOfOrderProjectAsTheEditorShowsAndSavesThem)
{
    // Four groups of 2 cm from 5 cm; each F and value belongs to its length.
    const std::map<double, std::pair<double, double>> group = {
        {5, {0.125, 1}}, {7, {0.5, 4}}, {9, {1, 16}}, {11, {0.25, 64}}};
    const auto records = [&group](std::initializer_list<double> lengths, bool values) {
        std::vector<SpeciesTableRecord> r;
        for (double l : lengths)
            r.push_back({l, values ? group.at(l).second : group.at(l).first});
        return r;
    };
    struct Case {
        const char* name;
        std::vector<double> fOrder, valueOrder;
        std::size_t firstOutOfOrder;
    };
    const Case cases[] = {
        {"stored 11, 5, 7, 9", {11, 5, 7, 9}, {11, 5, 7, 9}, 2},
        {"stored descending", {11, 9, 7, 5}, {11, 9, 7, 5}, 2},
        {"stored 5, 9, 7, 11", {5, 9, 7, 11}, {5, 9, 7, 11}, 3},
    };
    SpeciesTable sorted = Stored(0, 0, false);
    sorted.header.lowerLimit = 5;
    sorted.header.recruit = 100000;
    sorted.header.noGroups = 4;
    sorted.fArray = records({5, 7, 9, 11}, false);
    sorted.values = records({5, 7, 9, 11}, true);
    ASSERT_TRUE(WriteSpeciesTable(path("sorted.spc"), sorted, ComputedFrom::NoFile()));
    const ThompsonBellResult reference = Project(path("sorted.spc"));
    // The reference is not flat: group order matters to the answer.
    ASSERT_NE(reference.totalValue[10], 0);

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeciesTable stored = sorted;
        stored.fArray.clear();
        stored.values.clear();
        for (double l : c.fOrder)
            stored.fArray.push_back({l, group.at(l).first});
        for (double l : c.valueOrder)
            stored.values.push_back({l, group.at(l).second});
        const QString file = path(QStringLiteral("order%1.spc").arg(++n));
        ASSERT_TRUE(WriteSpeciesTable(file, stored, ComputedFrom::NoFile()));

        // The projection pairs and orders the records as the sorted table.
        const SpeciesTableData seen = ProjectionTable(stored, "Saurida", file);
        EXPECT_EQ(seen.firstOutOfOrder, c.firstOutOfOrder);
        const QString note = SpeciesOrderNote(seen);
        EXPECT_TRUE(note.contains(file)) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("record %1 of [F-array]").arg(c.firstOutOfOrder)))
            << note.toStdString();
        const ThompsonBellResult before = Project(file);
        ExpectSameProjection(before, reference);

        // Opened and saved by the editor (a remark typed): the same answer.
        messages->clear();
        frmSPC* e = open(file);
        ASSERT_NE(e, nullptr);
        e->rtxt->setFocus();
        QTest::keyClicks(e->rtxt, " checked");
        ASSERT_TRUE(e->SaveFile()) << messages->lastText().toStdString();
        SpeciesTable saved;
        ASSERT_TRUE(ReadSpeciesTable(file, saved));
        EXPECT_TRUE(SpeciesOrderNote(ProjectionTable(saved, "Saurida", file)).isEmpty());
        ExpectSameProjection(Project(file), before);
        e->close();
    }

    // A table stored in order is taken as stored and said nothing of.
    EXPECT_TRUE(SpeciesOrderNote(ProjectionTable(sorted, "Saurida", path("sorted.spc"))).isEmpty());
}
