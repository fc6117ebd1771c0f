#pragma once
// The editor of an ungrouped length-frequency file (.ulf): the single
// measurements of one sample, one per grid row, under the sample's header.
#include "editors/lf/LFSampleEditor.h"

// Shown when the window is to be saved as a grouped file.
inline const QString kULFSaveAsGroupedMessage = QStringLiteral(
    "Sorry. This feature is not implemented. The file can only be saved as an Ungrouped length frequency file.");

class frmULF : public LFSampleEditor {
    Q_OBJECT
public:
    explicit frmULF(QWidget* parent = nullptr);

    // The title of the measurement column follows the chosen unit.
    void UpdateMeasurementTitle();

    // ---- controls, with the names of the window's design
    TANVO_SAMPLE_EDITOR_CONTROLS(ULF)

protected:
    void writeHeader(Database& db, const ULFHeader& header) const override;
    bool writeMeasures(Database& db, QString* error) const override;
    void fillReportData(SpreadGridModel& out, int rows) override;
    void afterOpen() override { UpdateMeasurementTitle(); }
    // A name ending in ".lfq" is refused; any other name is saved as an
    // ungrouped file (".ulf" added when it has another ending).
    bool refuseSaveAsName(const QString& path) override;
};
