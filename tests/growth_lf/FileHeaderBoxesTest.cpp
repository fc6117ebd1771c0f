// The boxes in which the growth windows name the grouped file they read: its
// class interval and largest midlength as the file's classes name them, in
// a file in metres (0.001 and 0.0515 m, not the 0.0010000000474974513 of a
// 32-bit number widened to 64 bits) and in a file of whole units alike.
#include "MetreClasses.h"
#include "TestEnvironment.h"

#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/growth_lf/frmShepherd.h"
#include "analyses/growth_lf/frmVBGFPlot.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"

#include <QLineEdit>

#include <array>
#include <functional>
#include <memory>

namespace {
class FileHeaderBoxesTest : public TempDirTest {
protected:
    void TearDown() override
    {
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    ScopedScriptedResponder messages;
};

// Twelve classes of 2 mm from 41 mm, one sample.
QString WriteMillimetreFile(const QString& folder)
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Selar");
    h.OtherID = QStringLiteral("Trawl");
    h.Unit = QStringLiteral("mm");
    h.SmallestML = 41;
    h.ClassInterval = 2;
    h.NumClasses = 12;
    h.NumSamples = 1;
    Array2<double> f(1, 1, 1, 12, 0.0);
    for (int c = 1; c <= 12; ++c)
        f(1, c) = 10 + c % 5;
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, QStringLiteral("millimetres"));
    QString error;
    EXPECT_TRUE(WriteLFQFile(path, h, std::vector<SampleDate>{{2001, 5, 1}}, f, &error)) << error.toStdString();
    return path;
}
} // namespace

TEST_F(FileHeaderBoxesTest, ClassIntervalAndLargestMidlengthAsTheClassesNameThem)
{
    using Boxes = std::array<QLineEdit*, 2>; // class interval, largest midlength
    struct Window {
        const char* name;
        std::function<std::pair<std::unique_ptr<QWidget>, Boxes>()> open;
    };
    const Window windows[] = {
        {"ELEFAN I",
         [] {
             auto w = std::make_unique<frmELEFAN1>();
             const Boxes b{w->txtELEFAN1[3], w->txtELEFAN1[4]};
             return std::pair<std::unique_ptr<QWidget>, Boxes>(std::move(w), b);
         }},
        {"Shepherd",
         [] {
             auto w = std::make_unique<frmShepherd>();
             const Boxes b{w->txtShepherd[3], w->txtShepherd[4]};
             return std::pair<std::unique_ptr<QWidget>, Boxes>(std::move(w), b);
         }},
        {"growth curves",
         [] {
             auto w = std::make_unique<frmVBGFPlot>();
             const Boxes b{w->txtHeader[3], w->txtHeader[4]};
             return std::pair<std::unique_ptr<QWidget>, Boxes>(std::move(w), b);
         }},
    };
    struct File {
        QString path;
        const char *interval, *largest;
    };
    const File files[] = {
        {WriteMetreClassesFile(dir_.path()), "0.001", "0.0515"},
        {WriteMillimetreFile(dir_.path()), "2", "63"},
    };
    for (const File& file : files)
        for (const Window& window : windows) {
            SCOPED_TRACE(std::string(window.name) + " on " + file.path.toStdString());
            ResetSharedData();
            SetActiveFilePath(file.path);
            const auto [w, boxes] = window.open();
            EXPECT_EQ(boxes[0]->text().toStdString(), file.interval);
            EXPECT_EQ(boxes[1]->text().toStdString(), file.largest);
        }
}
