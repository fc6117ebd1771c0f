// The grouped editor's bound on what it opens: a file of kMaxLFQEditorCells
// frequencies opens whole; one record more is refused as too large (not as
// damaged), with both numbers, and nothing of it is taken.
#include "LfqEditorFixture.h"
#include "WideGroupedFile.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"

#include <QDir>

#include <gtest/gtest.h>

TEST_F(LfqEditorTest, AFileAtTheEditorsLimitOpensAndOneRecordMoreIsRefusedAsTooLarge)
{
    // At the limit: 1,000 samples of 250 classes, every cell as stored.
    const int samples = 1000, classes = kMaxLFQEditorCells / samples;
    ASSERT_EQ(samples * classes, kMaxLFQEditorCells);
    const QString atLimit = WriteWideGroupedFile(dir_.path(), QStringLiteral("at-limit"), samples, classes);
    {
        ScopedScriptedResponder responder;
        frmLFQ& w = openEditor(atLimit);
        EXPECT_TRUE(responder->messages().empty());
        const SpreadGrid& g = *w.grdData();
        ASSERT_EQ(g.MaxCols(), samples);
        ASSERT_EQ(g.MaxRows(), classes);
        for (int s : {1, 2, 499, 1000})
            for (int c : {1, 2, 125, 250}) {
                const int f = WideFrequency(s, c);
                EXPECT_EQ(g.Text(s, c), f > 0 ? QString::number(f) : QString()) << s << "," << c;
            }
        EXPECT_EQ(g.Text(1000, 0), "15/4/2033");
        EXPECT_EQ(g.Text(0, 250), "254.0");
    }

    // One more: a single sample of 250,001 classes. The window keeps what it
    // held (here a new file's empty grid) and the file stays as it was.
    const QString beyond = WriteWideGroupedFile(dir_.path(), QStringLiteral("beyond"), 1, kMaxLFQEditorCells + 1);
    const QByteArray before = bytes(beyond);
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(beyond, false);
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->messages()[0].title, "File Too Large");
    EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(responder->lastText(), "The file " + QDir::toNativeSeparators(beyond) +
                                         " holds 250,001 records, more than the 250,000 this editor can hold. It is "
                                         "too large to be opened in the editor.");
    EXPECT_EQ(w.grdData()->DataColCnt(), 0);
    EXPECT_EQ(bytes(beyond), before);
}
