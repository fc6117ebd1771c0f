// A print into a PDF file, an export, a plot saved as a bitmap, a tool's
// destination and a separation window's means file given the name of a
// folder: every window that prints or writes there refuses it in the words
// of every write's refusal ("The file F cannot be written: there is a
// folder of that name.", a tool adding what it left there), before any
// question about the write (a processing time, "will be created.
// Proceed?", "replace?"), with nothing written and the folder left as it
// was. A disk that refuses the new file is named with its cause, as every
// save names it.
#include "EditorTestSupport.h"
#include "HeldLatch.h"
#include "HostileFilesFixture.h"
#include "TwoNormalCohorts.h"

#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/frmNORMSEP_Simplex.h"
#include "common/EditorWindow.h"
#include "common/ExportFile.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/MSDWriter.h"
#include "datafiles/SharedData.h"
#include "editors/lf/RegisterLfEditors.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/PrintDialogService.h"
#include "graphics/ReportWindow.h"
#include "shell/frmMain.h"
#include "tools/manipulation/frmAdjust.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Every name under the folder, at any depth, hidden ones among them.
std::map<QString, qint64> Tree(const QString& folder)
{
    std::map<QString, qint64> tree;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        tree[info.fileName()] = info.isDir() ? -1 : info.size();
        if (info.isDir())
            for (const auto& [name, size] : Tree(info.filePath()))
                tree[info.fileName() + QLatin1Char('/') + name] = size;
    }
    return tree;
}

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
} // namespace

TEST_F(TempDirTest, EveryPrintAndExportOntoAFolderSaysSoBeforeAnyQuestionAndWritesNothing)
{
    ScopedScriptedResponder messages; // every question would be answered with its first button
    ScopedEditorFactories editors({"LFQ"}, RegisterLfEditors);
    ScopedScriptedFileDialog files;
    ScopedScriptedPrintDialog printer;
    printer->setPrinterAvailable(false); // every print goes into a PDF file the user names
    const QString noPrinter =
        QStringLiteral("No printer is installed. The report can be printed to a PDF file instead.");
    // The main window's command, with an editor open on data, its file
    // dialog answered with target.
    const auto fromTheMainWindow = [&](const char* command, const QString& data, const QString& target) {
        frmMain main;
        main.ShowAsStored();
        files->queuePath(data);
        main.action(QStringLiteral("mnuFileOpen"))->trigger();
        ASSERT_NE(main.activeEditor(), nullptr);
        files->queuePath(target);
        main.action(QString::fromLatin1(command))->trigger();
        main.mdiArea()->closeAllSubWindows();
    };
    const struct Route {
        const char* name;
        // The name of the folder, beside the grouped file data.
        const char* folder;
        // Takes the route onto target, the folder's path.
        std::function<void(const QString& data, const QString& target)> take;
        // Said before the refusal (none: nothing).
        QString before;
    } routes[] = {
        {"File > Print of an editor", "editor.pdf",
         [&](const QString& data, const QString& target) { fromTheMainWindow("mnuFilePrint", data, target); },
         noPrinter},
        {"File > Export Data of an editor", "editor.tab",
         [&](const QString& data, const QString& target) { fromTheMainWindow("mnuExport", data, target); }, QString()},
        {"a report printed without a question (Print of a report window)", "report.pdf",
         [&](const QString&, const QString& target) {
             auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutTest"), 0);
             report->addValue(QStringLiteral("Z ="), QStringLiteral("1.25"));
             files->queuePath(target);
             EXPECT_FALSE(PrintReport(std::move(report), PrinterDialogKind::Direct));
         },
         noPrinter},
        {"NORMSEP's Print", "normsep.pdf",
         [&](const QString& data, const QString& target) {
             SetActiveFilePath(data);
             frmNORMSEP_Simplex w;
             w.show();
             printer->queuePrint();
             files->queuePath(target);
             Click(w.cmdNORMSEP[frmNORMSEP_Simplex::kPrint]);
         },
         noPrinter},
        {"NORMSEP's Print saving the plot as a bitmap", "normsep.bmp",
         [&](const QString& data, const QString& target) {
             SetActiveFilePath(data);
             frmNORMSEP_Simplex w;
             w.show();
             printer->queueSaveAsBitmap();
             files->queuePath(target);
             Click(w.cmdNORMSEP[frmNORMSEP_Simplex::kPrint]);
         },
         QString()},
        {"NORMSEP's Save MSD", "stock.MSD",
         [&](const QString& data, const QString& target) {
             ASSERT_EQ(MSDPathForLFQ(data), target);
             SetActiveFilePath(data);
             frmNORMSEP_Simplex w;
             w.show();
             SpreadGridModel* m = w.spdNORMSEP->model();
             ASSERT_TRUE(m->setData(m->index(0, kApproxMeanCol - 1), QStringLiteral("19"), Qt::EditRole));
             ASSERT_TRUE(m->setData(m->index(1, kApproxMeanCol - 1), QStringLiteral("35"), Qt::EditRole));
             Click(w.cmdNORMSEP[frmNORMSEP_Simplex::kCompute]);
             w.WaitForComputation();
             ASSERT_TRUE(w.analysis().result() && w.analysis().result()->fitted);
             messages->clear();
             Click(w.cmdNORMSEP[frmNORMSEP_Simplex::kSave]);
         },
         QString()},
        {"Adjust's destination", "adjusted.lfq",
         [&](const QString& data, const QString& target) {
             SetActiveFilePath(data);
             frmAdjust w;
             w.show();
             w.txtAdjust[4]->setText(QStringLiteral("2"));
             w.txtAdjust[5]->setText(target);
             Click(w.cmdAdjust[frmAdjust::kProceed]);
         },
         QString()},
    };
    int n = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        ResetSharedData();
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString data = WriteTwoNormalCohorts(folder, QStringLiteral("stock"));
        const QString target = QDir(folder).filePath(QString::fromLatin1(route.folder));
        ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
        const auto before = Tree(folder);
        messages->clear();
        {
            const HangGuard guard("a print or export onto a folder");
            route.take(data, target);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetActiveFilePath(kNoActiveFile);
        std::vector<std::string> said;
        for (const MessageRecord& m : messages->messages()) {
            said.push_back(m.text.toStdString());
            EXPECT_NE(m.icon, MsgIcon::Question) << m.text.toStdString();
            EXPECT_NE(m.buttons, MsgButtons::YesNo) << m.text.toStdString();
        }
        std::vector<std::string> expected;
        if (!route.before.isEmpty())
            expected.push_back(route.before.toStdString());
        // No file stands there: the refusal says of none that it was left.
        expected.push_back(QStringLiteral("The file %1 cannot be written: there is a folder of that name.")
                               .arg(Native(target))
                               .toStdString());
        EXPECT_EQ(said, expected);
        EXPECT_EQ(Tree(folder), before);
    }
}

// A disk that refuses the new file (full, read-only): the report printed
// into a PDF file, the plot saved as a bitmap and a table exported each say
// why, naming the file, its folder and the cause, as a save does; none is
// put in place part-written.
TEST_F(TempDirTest, APrintOrExportTheDiskRefusesSaysWhy)
{
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    ScopedScriptedPrintDialog printer;
    printer->setPrinterAvailable(false);
    const QString noPrinter =
        QStringLiteral("No printer is installed. The report can be printed to a PDF file instead.");
    const struct Disk {
        const char* name;
        std::function<void(ScopedTmpfs& disk, const QString& folder)> breakIt;
        const char* cause; // %1 the folder
    } disks[] = {
        {"a full disk",
         [](ScopedTmpfs&, const QString& folder) { FillDisk(QDir(folder).filePath(QStringLiteral("filler"))); },
         "is full"},
        {"a read-only disk", [](ScopedTmpfs& disk, const QString&) { ASSERT_TRUE(disk.makeReadOnly()); },
         "is read-only"},
    };
    const struct Route {
        const char* name;
        const char* file;
        std::function<void(const QString& target)> take;
        QString before;
    } routes[] = {
        {"a report printed into a PDF file", "report.pdf",
         [&](const QString& target) {
             auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutTest"), 0);
             for (int i = 0; i < 200; ++i)
                 report->addValue(QStringLiteral("Value %1 =").arg(i), QString::number(i * 1.25));
             files->queuePath(target);
             EXPECT_FALSE(PrintReport(std::move(report), PrinterDialogKind::Direct));
         },
         noPrinter},
        {"a plot saved as a bitmap", "plot.bmp",
         [&](const QString& target) {
             PictureArea picture;
             picture.resize(400, 300);
             picture.drawLine(0, 0, 100, 100);
             printer->queueSaveAsBitmap();
             files->queuePath(target);
             OutputPlot(picture, std::make_unique<ReportWindow>(QStringLiteral("frmOutTest")));
         },
         QString()},
        {"a table exported", "table.tab",
         [&](const QString& target) {
             EXPECT_FALSE(WriteExportFile(target, ExportKind::Export, QByteArray(64 * 1024, 'x')));
         },
         QString()},
    };
    int n = 0;
    for (const Disk& disk : disks)
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(disk.name) + ", " + route.name);
            const QString folder = path(QStringLiteral("case%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            ScopedTmpfs mount(folder, QStringLiteral("size=256k"));
            if (!mount.mounted())
                GTEST_SKIP() << "needs root: mounts a small tmpfs";
            disk.breakIt(mount, folder);
            const auto before = Tree(folder);
            const QString target = QDir(folder).filePath(QString::fromLatin1(route.file));
            messages->clear();
            route.take(target);
            std::vector<std::string> expected;
            if (!route.before.isEmpty())
                expected.push_back(route.before.toStdString());
            expected.push_back(QStringLiteral("The file %1 cannot be written: the disk that holds the folder %2 %3.")
                                   .arg(Native(target), Native(folder), QString::fromLatin1(disk.cause))
                                   .toStdString());
            std::vector<std::string> said;
            for (const MessageRecord& m : messages->messages())
                said.push_back(m.text.toStdString());
            EXPECT_EQ(said, expected);
            EXPECT_EQ(Tree(folder), before);
        }
}
