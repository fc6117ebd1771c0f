// The name that titles a window's refusals, from its caption.
#include "common/ActionRefusal.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

TEST(WindowName, CaptionWithoutItsFileAndClosingDots)
{
    // The bracketed file may hold spaces and dots of its own, and a space may precede the closing
    // dots; "VBGF and LF Plot ..." must come out with no trailing blank.
    const std::pair<const char*, const char*> captions[] = {
        {"Hoenig Model...", "Hoenig Model"},
        {"VBGF and LF Plot ...", "VBGF and LF Plot"},
        {"ELEFAN I [/data/a b.lfq]...", "ELEFAN I"},
        {"Probability of Capture", "Probability of Capture"},
        {"Shepherd's Method [x.lfq]...", "Shepherd's Method"},
    };
    // One widget serves every row, so each name must follow the title set last.
    QWidget w;
    for (const auto& [caption, name] : captions) {
        w.setWindowTitle(QString::fromLatin1(caption));
        EXPECT_EQ(WindowNameOf(&w), QString::fromLatin1(name)) << caption;
    }
}
