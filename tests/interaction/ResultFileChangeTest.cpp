// Analysis windows of every kind beside a change of the file their results
// came from: each is opened from its menu on a small file, computes, and the
// file is then changed (in its editor, or by a write through the program's
// write routine). The window says the results belong to the file as it was,
// naming it; Print asks nothing of the printer and prints nothing, with the
// one message; once the file is read again through the window's own load
// path and the results computed again, the window is current and prints.
#include "InteractionFixture.h"

#include "GroupedFiles.h"
#include "ProbabilityFiles.h"
#include "ScenarioParts.h"

#include "analyses/growth_lf/frmLmax.h"
#include "analyses/growth_tagging/frmGulland.h"
#include "analyses/mortality/frmProbability2.h"
#include "analyses/mpa/frmLinking.h"
#include "analyses/vpa_prediction/frmThompson.h"
#include "analyses/vpa_prediction/frmVPA1.h"
#include "analyses/ypr/frmYRSelection.h"
#include "core/SettingsStore.h"
#include "datafiles/GINWriter.h"
#include "datafiles/MSDWriter.h"
#include "datafiles/SPCFile.h"
#include "datafiles/ScenarioFile.h"
#include "graphics/PrintDialogService.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"
#include "tools/manipulation/frmSampleWt.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

namespace {
// ---- small files, written through the program's writers

// Means of two cohorts on three dates; shift moves the last mean.
QString writeMSD(const QString& file, float shift)
{
    MSDFileContents c;
    c.species = QStringLiteral("Leiognathus");
    c.otherId = QStringLiteral("Beach seine");
    c.unit = QStringLiteral("cm");
    c.rows = {{1, 3, 2001, 10, 1, {}}, {1, 3, 2001, 25, 2, {}}, {1, 9, 2001, 16, 1, {}}, {1, 3, 2002, 20 + shift, 2, {}}};
    QString error;
    EXPECT_TRUE(WriteFileFromTemplate(
        file, QStringLiteral("MSD"), [&c](Database& db) { WriteMSDContents(db, c); }, &error))
        << error.toStdString();
    return file;
}

// Fish tagged through 2000 and recaught a year later, growing towards 60 cm
// with K = 0.8; wobble changes the last recapture length.
QString writeGIN(const QString& file, float wobble)
{
    GINFileContents c;
    c.Speciesname = QStringLiteral("Lutjanus");
    c.Other_ID = QStringLiteral("Reef");
    c.Unit_Of_Measurement = QStringLiteral("cm");
    c.Type_Of_Measurement = QStringLiteral("TL");
    const float lengths[] = {12, 20, 25, 33, 40, 44};
    for (int i = 0; i < 6; ++i) {
        const float l1 = lengths[i];
        const auto month = static_cast<std::int16_t>(1 + 2 * i);
        float l2 = static_cast<float>(60 - (60 - l1) * std::exp(-0.8)) + (i % 2 ? 0.3f : -0.2f);
        if (i == 5)
            l2 += wobble;
        c.records.push_back({1, month, 2000, l1, 1, month, 2001, l2});
    }
    QString error;
    EXPECT_TRUE(WriteGINFile(file, c, ComputedFrom::NoFile(), &error)) << error.toStdString();
    return file;
}

// Catches at ages 1 to 4.
QString writeCAA(const QString& file, double oldest)
{
    QString error;
    EXPECT_TRUE(WriteFileFromTemplate(
        file, QStringLiteral("CAA"),
        [oldest](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO \"CAA\" VALUES ('Sardinella', 'Coast', 36000, 'number', 'year', '')"));
            for (const auto& [age, c] :
                 std::vector<std::pair<double, double>>{{1, 900}, {2, 500}, {3, 250}, {4, oldest}})
                db.execute(QStringLiteral("INSERT INTO \"CAA_Measures\" VALUES (?, ?, 1)"), {age, c});
        },
        &error))
        << error.toStdString();
    return file;
}

// Six groups of 5 cm from 10 cm; f scales the fishing mortalities.
QString writeSpecies(const QString& file, double f)
{
    SpeciesTable t;
    t.hasHeader = true;
    t.header = {QStringLiteral("Sardine"), QStringLiteral("r"), 10, 5, 6, 0.8, 0.6, 45, 0.5, 100000, 0.01, 3};
    const double F[] = {0.1, 0.3, 0.6, 0.8, 0.8, 0.7};
    const double value[] = {1, 1.5, 2, 2.5, 3, 3};
    for (int g = 0; g < 6; ++g) {
        t.fArray.push_back({10.0 + 5 * g, F[g] * f});
        t.values.push_back({10.0 + 5 * g, value[g]});
    }
    QString error;
    EXPECT_TRUE(WriteSpeciesTable(file, t, ComputedFrom::NoFile(), &error)) << error.toStdString();
    return file;
}

QString writeScenario(const QString& folder, const QString& species)
{
    const QString file = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("fishery"));
    PutScenarioHeader(file, {QStringLiteral("Coastal fishery"), QStringLiteral("one fleet")});
    PutScenarioSpecies(file, {{QStringLiteral("Sardine"), species}});
    PutScenarioFleets(file, {{QStringLiteral("Trawl"), QStringLiteral("/f/trawl.flt")}});
    PutScenarioPair(file, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, kNegligibleR75, kNegligibleR50},
                     {{10, 100}, {15, 300}, {20, 500}, {25, 400}, {30, 200}, {35, 50}});
    return file;
}

const std::vector<GroupedSample> kSamples = {{15, 1, 2001, {2, 10, 30, 25, 15, 8, 4, 1}},
                                             {15, 4, 2001, {1, 8, 28, 22, 14, 7, 3, 0}},
                                             {15, 7, 2001, {0, 5, 20, 20, 12, 6, 2, 2}},
                                             {15, 10, 2001, {3, 9, 25, 24, 10, 5, 1, 0}}};

void typeInto(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

template <class Window> Window& as(QWidget* w)
{
    return *qobject_cast<Window*>(w);
}
} // namespace

class ResultFileChangeTest : public InteractionTest {
protected:
    // One window and how a user works it.
    struct Case {
        const char* window; // its name, as the main window knows it
        const char* menu;   // the menu item that opens it
        // Writes the files; returns the one the window opens (made active).
        std::function<QString()> write;
        // Changes a file the results came from; returns it.
        std::function<QString()> change;
        // Reads the file again through the window's own load path.
        std::function<void(QWidget*)> reload;
        std::function<void(QWidget*)> compute;
        std::function<QAbstractButton*(QWidget*)> print;
    };

    void activate(QWidget* window)
    {
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(frame, nullptr);
        main().mdiArea()->setActiveSubWindow(frame);
        settle();
        ASSERT_TRUE(frame->isActiveWindow() || main().mdiArea()->activeSubWindow() == frame);
    }
    // The "..." of a window answered with the file.
    void reopen(QAbstractButton* button, const QString& file)
    {
        (*files_)->queuePath(file);
        click(button);
        settle();
    }
    static QLabel* notice(QWidget* window)
    {
        return window->findChild<QLabel*>(QStringLiteral("lblOutOfDate"), Qt::FindDirectChildrenOnly);
    }

    QString grouped(double shift)
    {
        std::vector<GroupedSample> samples = kSamples;
        samples[3].freq[7] += shift;
        return WriteGroupedFile(path(QString()), QStringLiteral("catches"), QStringLiteral("Leiognathus"), 11, 2,
                                samples);
    }
    QString species_;
};

TEST_F(ResultFileChangeTest, EveryKindOfWindowMarksResultsOfAChangedFileAndRefusesToPrintThemUntilComputedAgain)
{
    const std::vector<Case> cases = {
        // Maximum length: computed as the file is loaded; the file changed in its editor.
        {"frmLmax", "MaxLengthMenu", [this] { return grouped(0); },
         [this] {
             const QString file = path(QStringLiteral("catches.LFQ"));
             EditorWindow* editor = openFile(file);
             EXPECT_NE(editor, nullptr);
             if (!editor)
                 return file;
             clickCell(gridOf(editor), 4, 8);
             type(QStringLiteral("7"));
             key(Qt::Key_Return);
             QTest::keyClick(&main(), Qt::Key_S, Qt::ControlModifier);
             settle();
             EXPECT_FALSE(editor->HasUnsavedChanges()) << (*messages_)->lastText().toStdString();
             return file;
         },
         [this](QWidget* w) { reopen(as<frmLmax>(w).cmdLmax[frmLmax::kOpen], path(QStringLiteral("catches.LFQ"))); },
         [](QWidget*) {}, [](QWidget* w) { return as<frmLmax>(w).cmdLmax[frmLmax::kPrint]; }},
        // Trawl-type selection: the running average.
        {"frmProbability2", "ProbMnu(0)",
         [this] {
             return WriteProbabilityFile(path(QStringLiteral("ogive.prb")), {0.1f, 0.3f, 0.5f, 0.8f, 1.0f});
         },
         [this] {
             return WriteProbabilityFile(path(QStringLiteral("ogive.prb")), {0.1f, 0.2f, 0.6f, 0.9f, 1.0f});
         },
         [this](QWidget* w) {
             reopen(as<frmProbability2>(w).cmdProbability[frmProbability2::kOpen], path(QStringLiteral("ogive.prb")));
         },
         [](QWidget* w) { click(as<frmProbability2>(w).cmdProbability[frmProbability2::kRunningAverage]); },
         [](QWidget* w) { return as<frmProbability2>(w).cmdProbability[frmProbability2::kPrint]; }},
        // Linking of means: plotted as the file is loaded.
        {"frmLinking", "MPAMenu(2)", [this] { return writeMSD(path(QStringLiteral("cohorts.msd")), 0); },
         [this] { return writeMSD(path(QStringLiteral("cohorts.msd")), 1.5f); },
         [this](QWidget* w) {
             reopen(as<frmLinking>(w).cmdLinking[frmLinking::kOpen], path(QStringLiteral("cohorts.msd")));
         },
         [](QWidget*) {}, [](QWidget* w) { return as<frmLinking>(w).cmdLinking[frmLinking::kPrint]; }},
        // Gulland and Holt: computed as the file is loaded.
        {"frmGulland", "GINMenu(0)", [this] { return writeGIN(path(QStringLiteral("tags.gin")), 0); },
         [this] { return writeGIN(path(QStringLiteral("tags.gin")), 2); },
         [this](QWidget* w) {
             reopen(as<frmGulland>(w).button(GrowthIncrementFrame::kOpen), path(QStringLiteral("tags.gin")));
         },
         [](QWidget*) {}, [](QWidget* w) { return as<frmGulland>(w).button(GrowthIncrementFrame::kPrint); }},
        // Age-structured VPA: M, Ft and the interval typed, then Proceed.
        {"frmVPA1", "VPAMenu(0)", [this] { return writeCAA(path(QStringLiteral("cohort.caa")), 120); },
         [this] { return writeCAA(path(QStringLiteral("cohort.caa")), 90); },
         [this](QWidget* w) { reopen(as<frmVPA1>(w).cmdVPA1[frmVPA1::kOpen], path(QStringLiteral("cohort.caa"))); },
         [](QWidget* w) {
             frmVPA1& v = as<frmVPA1>(w);
             typeInto(v.txtVPA1[5], QStringLiteral("0.2"));
             typeInto(v.txtVPA1[6], QStringLiteral("0.3"));
             typeInto(v.txtVPA1[7], QStringLiteral("1"));
             click(v.cmdVPA1[frmVPA1::kProceed]);
         },
         [](QWidget* w) { return as<frmVPA1>(w).cmdVPA1[frmVPA1::kPrint]; }},
        // Thompson and Bell: the scenario is unchanged, a species table it names is changed.
        {"frmThompson", "TBMenu(0)",
         [this] {
             species_ = writeSpecies(path(QStringLiteral("sardine.spc")), 1);
             return writeScenario(path(QString()), species_);
         },
         [this] { return writeSpecies(species_, 1.2); },
         [this](QWidget* w) { reopen(as<frmThompson>(w).cmdThompson[2], path(QStringLiteral("fishery.SCE"))); },
         [](QWidget* w) { click(as<frmThompson>(w).cmdThompson[0]); },
         [](QWidget* w) { return as<frmThompson>(w).cmdThompson[3]; }},
        // Relative yield per recruit with a selection ogive: its file loaded by its own button.
        {"frmYRSelection", "mnuYR(1)",
         [this] {
             return WriteProbabilityFile(path(QStringLiteral("retention.prb")), {0.1f, 0.3f, 0.6f, 0.8f, 0.9f});
         },
         [this] {
             return WriteProbabilityFile(path(QStringLiteral("retention.prb")), {0.1f, 0.4f, 0.7f, 0.8f, 0.9f});
         },
         [this](QWidget* w) { reopen(as<frmYRSelection>(w).cmdSelection, path(QStringLiteral("retention.prb"))); },
         [](QWidget*) {}, [](QWidget* w) { return as<frmYRSelection>(w).cmdYRKnife[YRSurfaceWindow::kPrint]; }},
        // Sample weight estimation: a and b typed, then Compute.
        {"frmSampleWt", "SampWtMenu", [this] { return grouped(0); }, [this] { return grouped(3); },
         [this](QWidget* w) {
             reopen(as<frmSampleWt>(w).cmdSample[frmSampleWt::kOpen], path(QStringLiteral("catches.LFQ")));
         },
         [](QWidget* w) {
             frmSampleWt& s = as<frmSampleWt>(w);
             typeInto(s.txtSample[6], QStringLiteral("0.01"));
             typeInto(s.txtSample[7], QStringLiteral("3"));
             click(s.cmdSample[frmSampleWt::kCompute]);
         },
         [](QWidget* w) { return as<frmSampleWt>(w).cmdSample[frmSampleWt::kPrint]; }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        (*messages_)->clear();
        const QString file = c.write();
        SetActiveFilePath(file);
        main().action(QString::fromLatin1(c.menu))->trigger();
        settle();
        QWidget* w = main().analysisWindow(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
        if (std::string(c.window) == "frmYRSelection")
            c.reload(w); // its file comes through its own button only
        c.compute(w);
        settle();
        ASSERT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
        ASSERT_NE(notice(w), nullptr);
        EXPECT_TRUE(notice(w)->isHidden());

        const QString changed = c.change();
        settle();
        activate(w);
        EXPECT_FALSE(notice(w)->isHidden());
        EXPECT_TRUE(notice(w)->text().contains(QDir::toNativeSeparators(changed))) << notice(w)->text().toStdString();

        // Print: nothing asked of the printer, nothing printed, the one message.
        const QString stale = path(QStringLiteral("%1-stale.pdf").arg(QString::fromLatin1(c.window)));
        {
            ScopedScriptedPrintDialog print;
            print->setDefaultPrinterOutput(stale);
            (*messages_)->clear();
            click(c.print(w));
            settle();
            EXPECT_TRUE(print->requests().empty());
        }
        EXPECT_FALSE(QFile::exists(stale));
        ASSERT_EQ((*messages_)->messages().size(), 1u);
        EXPECT_EQ((*messages_)->messages()[0].title, QStringLiteral("Results Out of Date"));
        EXPECT_TRUE((*messages_)
                        ->lastText()
                        .startsWith(QStringLiteral("The results are not printed. The file ") +
                                    QDir::toNativeSeparators(changed) + QStringLiteral(" has changed")))
            << (*messages_)->lastText().toStdString();

        // Read again through the window's own load path, computed again: current, and it prints.
        (*messages_)->clear();
        c.reload(w);
        c.compute(w);
        settle();
        EXPECT_TRUE(notice(w)->isHidden()) << notice(w)->text().toStdString();
        const QString current = path(QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.window)));
        {
            ScopedScriptedPrintDialog print;
            print->queuePrint(current);
            click(c.print(w));
            settle();
        }
        EXPECT_GT(QFile(current).size(), 0) << (*messages_)->lastText().toStdString();

        // The next window starts with no editor or window of this one in the way.
        for (QMdiSubWindow* sub : main().mdiArea()->subWindowList())
            delete sub;
        settle();
    }
}

TEST_F(ResultFileChangeTest, ThompsonAndBellPrintsFromFilePrintOnlyWhileItsFilesAreUnchanged)
{
    const QString species = writeSpecies(path(QStringLiteral("sardine.spc")), 1);
    const QString scenario = writeScenario(path(QString()), species);
    SetActiveFilePath(scenario);
    main().action(QStringLiteral("TBMenu(0)"))->trigger();
    settle();
    auto* w = qobject_cast<frmThompson*>(main().analysisWindow(QStringLiteral("frmThompson")));
    ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
    click(w->cmdThompson[0]);
    settle();
    ASSERT_TRUE(w->results().has_value()) << (*messages_)->lastText().toStdString();
    activate(w);

    // File > Print (Ctrl+P), the printer dialog answered with a PDF file: what was asked of the printer.
    const auto filePrint = [this](const QString& pdf) {
        ScopedScriptedPrintDialog print;
        print->queuePrint(pdf);
        (*messages_)->clear();
        QTest::keyClick(&main(), Qt::Key_P, Qt::ControlModifier);
        settle();
        return print->requests();
    };
    // The printer dialog titled "Print", then the report on that printer.
    const QString printed = path(QStringLiteral("prediction.pdf"));
    const std::vector<PrinterDialogRequest> asked = filePrint(printed);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, PrinterDialogKind::Print);
    EXPECT_EQ(asked[0].title, QStringLiteral("Print"));
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_GT(QFile(printed).size(), 0);

    // A species table of the scenario changes: nothing is asked of the printer, the one message.
    writeSpecies(species, 1.2);
    settle();
    const QString stale = path(QStringLiteral("stale.pdf"));
    EXPECT_TRUE(filePrint(stale).empty());
    EXPECT_FALSE(QFile::exists(stale));
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->messages()[0].title, QStringLiteral("Results Out of Date"));
    EXPECT_TRUE((*messages_)->lastText().startsWith(QStringLiteral("The results are not printed. The file ") +
                                                    QDir::toNativeSeparators(species)))
        << (*messages_)->lastText().toStdString();
}
