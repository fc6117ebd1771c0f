// The boxes in which the growth windows name the grouped file they read: its
// class interval as the file's classes name it and its largest midlength as
// the file's editor labels that class, in a file in metres (0.001 and
// 0.0515 m, not the 0.0010000000474974513 of a 32-bit number widened to 64
// bits) and in the same file in millimetres (1 and 51.5) alike; 825.0 and
// 0.8250 where the editor's rows show those digits.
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

using Boxes = std::array<QLineEdit*, 2>; // class interval, largest midlength
using OpenWindow = std::pair<std::unique_ptr<QWidget>, Boxes>;

// A window opened on the active file, and its boxes 3 and 4 of the file.
template <class Window, std::size_t N>
OpenWindow Open(std::array<QLineEdit*, N> Window::*boxes)
{
    auto w = std::make_unique<Window>();
    const Boxes b{((*w).*boxes)[3], ((*w).*boxes)[4]};
    return {std::move(w), b};
}
} // namespace

TEST_F(FileHeaderBoxesTest, ClassIntervalAndLargestMidlengthAsTheClassesNameThem)
{
    const std::pair<const char*, std::function<OpenWindow()>> windows[] = {
        {"ELEFAN I", [] { return Open(&frmELEFAN1::txtELEFAN1); }},
        {"Shepherd", [] { return Open(&frmShepherd::txtShepherd); }},
        {"growth curves", [] { return Open(&frmVBGFPlot::txtHeader); }},
    };
    struct File {
        QString path;
        const char *interval, *largest;
    };
    const File files[] = {
        {WriteMetreClassesFile(dir_.path()), "0.001", "0.0515"},
        {WriteMetreClassesFile(dir_.path(), QStringLiteral("millimetres"), {"mm", 1000}), "1", "51.5"},
        {WriteSteadyStockFile(dir_.path(), QStringLiteral("large"), kLargeFish25, {"m", 1}), "0.025", "0.8250"},
        {WriteSteadyStockFile(dir_.path(), QStringLiteral("large_mm"), kLargeFish25, {"mm", 1000}), "25", "825.0"},
        {WriteSteadyStockFile(dir_.path(), QStringLiteral("small"), kSmallFish2, {"m", 1}), "0.002", "0.0510"},
    };
    for (const File& file : files)
        for (const auto& [name, open] : windows) {
            SCOPED_TRACE(std::string(name) + " on " + file.path.toStdString());
            ResetSharedData();
            SetActiveFilePath(file.path);
            const auto [w, boxes] = open();
            EXPECT_EQ(boxes[0]->text().toStdString(), file.interval);
            EXPECT_EQ(boxes[1]->text().toStdString(), file.largest);
        }
}
