// The ELEFAN I window inside the main window: opened from the Assess menu on
// the active grouped file, handing over to the growth-curve plot, printed
// through File Print, and closed with the other windows while it computes.
#include "ElefanWindowFixture.h"

#include "core/FileDialogService.h"
#include "core/SettingsStore.h"
#include "graphics/PrintDialogService.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

// Drives one main window through two stages: a K scan whose result is handed to the growth-curve
// plot, then a search that is still running when all windows are closed. The active file has to be
// set before the menu action, because the window loads its data from it on opening.
TEST_F(ElefanWindowTest, TheMainWindowOpensItAndItsPlotButtonOpensTheGrowthCurvePlot)
{
    auto main = std::make_unique<frmMain>();
    main->ShowAsStored();
    SetActiveFilePath(file);
    QAction* item = main->action("LFMenu(0)");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* w = qobject_cast<frmELEFAN1*>(main->analysisWindow("frmELEFAN1"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->HasData());
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    click(*w, frmELEFAN1::kCompute);
    ASSERT_FALSE(w->txtELEFAN1[7]->text().isEmpty());
    click(*w, frmELEFAN1::kPlotVBGF);
    QCoreApplication::processEvents();
    EXPECT_NE(main->analysisWindow("frmVBGFPlot"), nullptr);
    // The stored LastK must equal, as text, the value the scan left in box 7.
    EXPECT_EQ(GetSetting(kRunTimeApp, kRunTimeSection, "LastK"), w->txtELEFAN1[7]->text());

    // Every window closed while a search runs.
    auto* again = qobject_cast<frmELEFAN1*>(main->analysisWindow("frmELEFAN1"));
    ASSERT_NE(again, nullptr);
    again->tabELEFAN1->setCurrentIndex(frmELEFAN1::kSearchTab);
    // The handler returns with the search unfinished, as the next check confirms, so the close
    // below meets a window in mid-computation.
    again->cmdELEFAN1_Click(frmELEFAN1::kCompute);
    EXPECT_TRUE(again->IsComputing());
    main->mdiArea()->closeAllSubWindows();
    // With no event loop running, processEvents does not deliver deferred deletes, so they are
    // sent explicitly before the window is looked up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->analysisWindow("frmELEFAN1"), nullptr);
    main.reset();
}

TEST_F(ElefanWindowTest, FilePrintWithoutAPrinterSaysSoAndPrintsTheWindowIntoAPdfFile)
{
    auto main = std::make_unique<frmMain>();
    main->ShowAsStored();
    SetActiveFilePath(file);
    main->action("LFMenu(0)")->trigger();
    auto* w = qobject_cast<frmELEFAN1*>(main->analysisWindow("frmELEFAN1"));
    ASSERT_NE(w, nullptr);
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    click(*w, frmELEFAN1::kCompute);

    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    printer->setPrinterAvailable(false);
    // Cleared so that the count of one below covers only what printing reports.
    messages->clear();
    // The queued name has no extension, yet the result is opened as kscan.pdf, so printing must
    // add the suffix.
    files->queuePath(path("kscan"));
    main->action("mnuFilePrint")->trigger();
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), "No printer is installed. The report can be printed to a PDF file instead.");
    EXPECT_TRUE(printer->requests().empty()); // no print dialog with an empty printer list
    QFile pdf(path("kscan.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(4), "%PDF");
    EXPECT_GT(pdf.size(), 1000);
    // Destroys the main window while the scripted dialogs are still in scope; by declaration order
    // it would outlive them.
    main.reset();
}
