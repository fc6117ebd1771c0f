// The age-structured VPA window driven as a user drives it: opened from the
// Assess menu on the active catch-at-age file, parameters typed, Proceed, the
// legend switched on, moved and off (also in a larger window), Print to PDF
// and to a bitmap, refusals.
#include "LargerWindows.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "TickLabelInk.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/vpa_prediction/VPAPlot.h"
#include "analyses/vpa_prediction/frmVPA1.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "shell/frmMain.h"
#include "storage/Database.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <optional>

namespace {
// A catch-at-age file with its records stored youngest last, as the editor may.
QString WriteCAA(const QString& folder, const QString& name, const std::vector<std::pair<double, double>>& records)
{
    const QString file = CopyTemplateTo("CAA", folder, name);
    Database db(file);
    db.execute("INSERT INTO \"CAA\" VALUES ('Sardinella', 'Coast', 36000, 'number', 'year', '')");
    for (const auto& [age, c] : records)
        db.execute("INSERT INTO \"CAA_Measures\" VALUES (?, ?, 1)", {age, c});
    return file;
}

bool SameRegion(const QImage& a, const QImage& b, const QRect& r)
{
    return a.copy(r) == b.copy(r);
}

// The window's graph drawn afresh on a picture of the size its picture has
// now, from the results and the catches of its grid; with a legend at (x, y)
// when given.
QImage GraphDrawnAlone(const frmVPA1& w, std::optional<QPointF> legend = std::nullopt)
{
    PictureArea alone;
    alone.resize(w.picVPA1->size());
    std::vector<float> catches;
    for (int i = 1; i <= w.spdVPA1->MaxRows(); ++i)
        catches.push_back(w.spdVPA1->Text(2, i).toFloat());
    DrawVPAGraph(alone, w.result().N, w.result().F, catches, AgeGraphTexts());
    if (legend)
        DrawVPALegend(alone, static_cast<float>(legend->x()), static_cast<float>(legend->y()), AgeGraphTexts());
    return alone.image();
}

class VPA1WindowTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }
    void TearDown() override
    {
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    static void type(QLineEdit* box, const QString& text) { TypeOver(box, text); }
    void proceed(frmVPA1& w, const QString& M, const QString& Ft, const QString& dt)
    {
        type(w.txtVPA1[5], M);
        type(w.txtVPA1[6], Ft);
        type(w.txtVPA1[7], dt);
        QTest::mouseClick(w.cmdVPA1[frmVPA1::kProceed], Qt::LeftButton);
    }
    QPoint at(const frmVPA1& w, float x, float y) const { return w.picVPA1->toDevice(x, y).toPoint(); }
    QRect around(const frmVPA1& w, float x, float y) const
    {
        return QRect(at(w, x, y), at(w, x + 22, y + 24)).normalized();
    }
    ScopedScriptedResponder messages;
};
} // namespace

TEST_F(VPA1WindowTest, MenuOpensItProceedFillsTheGridAndTheGraph)
{
    const QString file = WriteCAA(dir_.path(), "cohort", {{2, 100}, {1, 500}});
    auto main = std::make_unique<frmMain>();
    main->ShowAsStored();
    QApplication::setActiveWindow(main.get());
    SetActiveFilePath(file);
    QAction* item = main->action("VPAMenu(0)");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* w = qobject_cast<frmVPA1*>(main->analysisWindow("frmVPA1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtVPA1[0]->text(), file);
    EXPECT_EQ(w->txtVPA1[1]->text(), "Sardinella");
    EXPECT_EQ(w->txtVPA1[3]->text(), "number");
    EXPECT_EQ(w->txtVPA1[4]->text(), "year");
    EXPECT_FALSE(w->cmdVPA1[frmVPA1::kPrint]->isEnabled());

    // Enter walks M -> Ft -> interval -> Proceed without pressing it.
    w->txtVPA1[5]->setFocus();
    QTest::keyClicks(w->txtVPA1[5], "0.2");
    QTest::keyClick(w->txtVPA1[5], Qt::Key_Return);
    EXPECT_TRUE(w->txtVPA1[6]->hasFocus());
    QTest::keyClicks(w->txtVPA1[6], "0.2");
    QTest::keyClick(w->txtVPA1[6], Qt::Key_Return);
    QTest::keyClicks(w->txtVPA1[7], "1");
    QTest::keyClick(w->txtVPA1[7], Qt::Key_Return);
    EXPECT_TRUE(w->cmdVPA1[frmVPA1::kProceed]->hasFocus());
    EXPECT_FALSE(w->hasResults());
    w->vaTabPro1->setCurrentIndex(1); // the graph drawn at its shown size
    QTest::mouseClick(w->cmdVPA1[frmVPA1::kProceed], Qt::LeftButton);
    ASSERT_TRUE(w->hasResults()) << messages->lastText().toStdString();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    // Youngest first in the grid, whatever the file's order.
    EXPECT_EQ(w->spdVPA1->Text(1, 1), "1.00");
    EXPECT_EQ(w->spdVPA1->Text(2, 1), "500.00");
    EXPECT_EQ(w->spdVPA1->Text(3, 1), "1287.61");
    EXPECT_EQ(w->spdVPA1->Text(4, 1), "0.553");
    EXPECT_EQ(w->spdVPA1->Text(3, 2), "606.65");
    EXPECT_EQ(w->spdVPA1->Text(4, 2), "0.200");
    EXPECT_TRUE(w->cmdVPA1[frmVPA1::kPrint]->isEnabled());

    // The legend: on at its place, moved by a click, off again.
    const QImage plain = GraphDrawnAlone(*w);
    EXPECT_EQ(w->picVPA1->image(), plain);
    QTest::mouseClick(w->chkVPA1, Qt::LeftButton);
    ASSERT_TRUE(w->chkVPA1->isChecked());
    EXPECT_FALSE(SameRegion(w->picVPA1->image(), plain, around(*w, 77, 2)));
    QTest::mouseClick(w->picVPA1, Qt::LeftButton, {}, at(*w, 30, 40));
    EXPECT_TRUE(SameRegion(w->picVPA1->image(), plain, around(*w, 77, 2)));
    EXPECT_FALSE(SameRegion(w->picVPA1->image(), plain, around(*w, 30, 40)));
    QTest::mouseClick(w->chkVPA1, Qt::LeftButton);
    EXPECT_EQ(w->picVPA1->image(), plain);
    QTest::mouseClick(w->picVPA1, Qt::LeftButton, {}, at(*w, 50, 50));
    EXPECT_EQ(w->picVPA1->image(), plain);

    // Print to a PDF file: the report holds the run's M, Ft and interval and
    // the N and F of every group, even after the boxes are edited.
    type(w->txtVPA1[5], "0.7");
    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    printer->queuePrint(path("vpa.pdf"));
    QTest::mouseClick(w->cmdVPA1[frmVPA1::kPrint], Qt::LeftButton);
    const QString text = PdfText(path("vpa.pdf"));
    const auto has = [&](const QString& pattern) { return text.contains(QRegularExpression(pattern)); };
    EXPECT_TRUE(has("Natural mortality \\(M\\):\\s+0\\.2\\b")) << text.toStdString();
    EXPECT_TRUE(has("Terminal fishing mortality \\(Ft\\):\\s+0\\.2\\b"));
    EXPECT_TRUE(has("Time interval \\(years\\):\\s+1\\b"));
    for (int i = 1; i <= w->spdVPA1->MaxRows(); ++i)
        EXPECT_TRUE(has(QStringList{w->spdVPA1->Text(1, i), w->spdVPA1->Text(2, i), w->spdVPA1->Text(3, i),
                                    w->spdVPA1->Text(4, i)}
                            .join("\\s+")))
            << i;
    // The table's columns line up: every number of a column ends where the
    // column's title ends, whatever its width (within the couple of
    // characters by which pdftotext's grid of a proportional font may differ).
    const QStringList titleLines = LinesWith(text, "Fishing mortality (F)");
    ASSERT_EQ(titleLines.size(), 1) << text.toStdString();
    const QString titleLine = titleLines[0];
    const int titleEnds[3] = {int(titleLine.indexOf("Catch") + 5), int(titleLine.indexOf("Population (N)") + 14),
                              int(titleLine.indexOf("Fishing mortality (F)") + 21)};
    for (int i = 1; i <= w->spdVPA1->MaxRows(); ++i) {
        const QRegularExpression row(QStringLiteral("^\\s*") + QRegularExpression::escape(w->spdVPA1->Text(1, i)) +
                                     QStringLiteral("\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s*$"));
        bool found = false;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = row.match(line);
            if (!m.hasMatch() || m.captured(1) != w->spdVPA1->Text(2, i))
                continue;
            found = true;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m.capturedEnd(c + 1), titleEnds[c], 2) << "row " << i << " column " << c << ":\n"
                                                                   << line.toStdString() << "\n"
                                                                   << titleLine.toStdString();
        }
        EXPECT_TRUE(found) << i;
    }
    printer->queueSaveAsBitmap();
    files->queuePath(path("vpa.bmp"));
    QTest::mouseClick(w->cmdVPA1[frmVPA1::kPrint], Qt::LeftButton);
    QImage bitmap(path("vpa.bmp"));
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), w->picVPA1->image().size());
    main.reset();
}

TEST_F(VPA1WindowTest, RefusalsKeepTheWindowAndItsResults)
{
    const QString file = WriteCAA(dir_.path(), "cohort", {{1, 500}, {2, 100}});
    SetActiveFilePath(file);
    frmVPA1 w;
    w.show();
    QApplication::setActiveWindow(&w);

    struct Case {
        const char *M, *Ft, *dt;
        const char* message; // empty: accepted
        int box;             // the box refused
    };
    const Case cases[] = {
        {"0.005", "0.2", "1",
         "The input for the natural mortality coefficient (M) is invalid: it must be from 0.01 to 10. Please check "
         "input.",
         5},
        {"0.2", "11", "1",
         "The input for the terminal fishing mortality coefficient (Ft) is invalid: it must be from 0.00001 to 10. "
         "Please check input.",
         6},
        {"0.2", "0.2", "0.009", "The time interval exceeds the limits (0.01 to 1) per year. Please correct input.", 7},
        {"0.2", "0.2", "1.01", "The time interval exceeds the limits (0.01 to 1) per year. Please correct input.", 7},
        {"0.2", "0.2", "0.01", "", -1},
        {"0.2", "0.2", "1", "", -1},
    };
    for (const Case& c : cases) {
        messages->clear();
        // Proceed pressed with the results in front: a refused box comes
        // back to the front with its tab, the cursor in it.
        type(w.txtVPA1[5], QString::fromLatin1(c.M));
        type(w.txtVPA1[6], QString::fromLatin1(c.Ft));
        type(w.txtVPA1[7], QString::fromLatin1(c.dt));
        w.vaTabPro1->setCurrentIndex(2);
        QTest::mouseClick(w.cmdVPA1[frmVPA1::kProceed], Qt::LeftButton);
        if (*c.message) {
            ASSERT_EQ(messages->messages().size(), 1u) << c.dt;
            EXPECT_EQ(messages->lastText(), c.message);
            EXPECT_EQ(w.vaTabPro1->currentIndex(), 0) << c.dt;
            EXPECT_TRUE(w.txtVPA1[static_cast<std::size_t>(c.box)]->hasFocus()) << c.dt;
        } else {
            EXPECT_TRUE(messages->messages().empty()) << c.dt << messages->lastText().toStdString();
        }
    }
    ASSERT_TRUE(w.hasResults());
    const QString kept = w.spdVPA1->Text(3, 1);
    EXPECT_EQ(kept, "1287.61");

    // A file it cannot read through "...": the box stays on the loaded file
    // and Print still reports the loaded file's results.
    QFile bad(path("bad.caa"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    {
        ScopedScriptedFileDialog files;
        files->queuePath(path("bad.caa"));
        messages->clear();
        QTest::mouseClick(w.cmdVPA1[frmVPA1::kOpen], Qt::LeftButton);
    }
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(w.txtVPA1[0]->text(), file);
    EXPECT_TRUE(w.cmdVPA1[frmVPA1::kPrint]->isEnabled());

    // Another file through "...": nothing of the results of the file before
    // is shown beside its records, in the grid or the graph, or printed with
    // its header. A zero catch in its oldest group is refused with a message.
    ASSERT_FALSE(InkedBox(w.picVPA1->image(), w.picVPA1->image().rect()).isEmpty());
    const QString zero = WriteCAA(dir_.path(), "zero", {{1, 500}, {2, 0}});
    {
        ScopedScriptedFileDialog files;
        files->queuePath(zero);
        QTest::mouseClick(w.cmdVPA1[frmVPA1::kOpen], Qt::LeftButton);
    }
    EXPECT_EQ(w.txtVPA1[0]->text(), zero);
    EXPECT_TRUE(w.spdVPA1->Text(3, 1).isEmpty());
    EXPECT_TRUE(InkedBox(w.picVPA1->image(), w.picVPA1->image().rect()).isEmpty()) << "the graph of the file before";
    EXPECT_FALSE(w.cmdVPA1[frmVPA1::kPrint]->isEnabled());
    messages->clear();
    proceed(w, "0.2", "0.2", "1");
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().contains("oldest")) << messages->lastText().toStdString();
    EXPECT_FALSE(w.cmdVPA1[frmVPA1::kPrint]->isEnabled());
}

TEST_F(VPA1WindowTest, WithoutAFileNothingIsComputedAndTheLegendWaits)
{
    frmVPA1 w;
    w.show();
    EXPECT_FALSE(w.cmdVPA1[frmVPA1::kProceed]->isEnabled());
    w.PlotVPA1();
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_FALSE(w.hasResults());
    // Legend box and clicks before any graph: nothing happens.
    w.vaTabPro1->setCurrentIndex(1);
    const QImage before = w.picVPA1->image().copy();
    QTest::mouseClick(w.chkVPA1, Qt::LeftButton);
    QTest::mouseClick(w.picVPA1, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(w.picVPA1->image(), before);
}

TEST_F(VPA1WindowTest, TheLegendInAMaximisedOrLargerWindowLiesOverTheGraphDrawnAtThatSize)
{
    const QString file = WriteCAA(dir_.path(), "cohort", {{1, 500}, {2, 300}, {3, 120}, {4, 40}});
    SetActiveFilePath(file);
    const auto openAndProceed = [&](std::unique_ptr<frmVPA1>& w) {
        w = std::make_unique<frmVPA1>();
        w->show();
        ASSERT_TRUE(ActivateWindow(w.get()));
        w->vaTabPro1->setCurrentIndex(1);
        proceed(*w, "0.2", "0.3", "1");
        ASSERT_TRUE(w->hasResults()) << messages->lastText().toStdString();
        QTest::mouseClick(w->chkVPA1, Qt::LeftButton); // the legend at its first place
        ASSERT_TRUE(w->chkVPA1->isChecked());
        SettleWindows();
    };
    std::unique_ptr<frmVPA1> w;
    openAndProceed(w);
    const QImage asOpened = w->picVPA1->image();
    ASSERT_EQ(asOpened, GraphDrawnAlone(*w, QPointF(77, 2)));

    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        openAndProceed(w);
        PictureArea& pic = *w->picVPA1;
        InLargerWindow(e, *w, pic, asOpened, [&] {
            EXPECT_TRUE(pic.image() == GraphDrawnAlone(*w, QPointF(77, 2)));
            // Moved by a click: over the graph of this size, not a stretched copy.
            QSignalSpy up(&pic, &PictureArea::mouseUp);
            ClickShown(pic, 30, 40);
            ASSERT_EQ(up.count(), 1);
            const QPointF clicked(up[0][2].toFloat(), up[0][3].toFloat());
            EXPECT_TRUE(pic.image() == GraphDrawnAlone(*w, clicked));
            ClickCheckable(*w->chkVPA1); // off
            EXPECT_TRUE(pic.image() == GraphDrawnAlone(*w));
            ClickCheckable(*w->chkVPA1); // on again, at its first place
        });
    }
}
