#pragma once
// A small grouped length-frequency file and an ELEFAN I window loaded with it.
#include "TestEnvironment.h"

#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/frmELEFAN1.h"
#include "core/MessageService.h"

#include <QString>

#include <memory>

// Four samples (15 January, March, May and July) of 20 classes of 2 cm from
// 5 cm, two cohorts growing through them. Largest midlength 43.
QString WriteSmallGroupedFile(const QString& folder, const QString& name = QStringLiteral("stock"),
                              const QString& species = QStringLiteral("Lutjanus"));

// Monthly samples of a stock growing to about 100 cm, classes of 1 cm from
// 1 cm: large enough that a K-scan with a free starting point takes a while.
QString WriteLargeGroupedFile(const QString& folder, int samples, int classes);

class ElefanWindowTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window on the active file, as the main window does.
    std::unique_ptr<frmELEFAN1> openWindow(const QString& activeFile);
    // Presses a button and waits until a computation it started has been shown.
    void click(frmELEFAN1& w, int button);
    // The file's data as the engine sees it (read afresh).
    void loadEngineData(const QString& path);
    bool sawMessage(const QString& text) const;
    int plotRequests = 0;

    ScopedScriptedResponder messages;
    QString file;
    ElefanData data;
    ElefanRestructured restructured;
};
