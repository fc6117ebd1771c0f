#pragma once
// The window that imports a length-frequency file of the earlier text-based
// version as a new grouped length-frequency file. It stays on top of the
// other windows and is modeless.
#include "datafiles/SharedData.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class SpreadGrid;

class frmImport : public QWidget {
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);

    // Fills the header and the staging grid from the source file; clears
    // DialogOK when the file is missing or not in the old format. Both are
    // emptied first, so a failed read leaves nothing behind.
    void ReadData(const QString& sourcePath, SpreadGrid* grid);
    // Completes the header and writes the destination: into a new file beside
    // it, which replaces the destination only when complete. False (with the
    // destination as it was) on failure.
    bool SaveData(SpreadGrid* grid, const QString& destinationPath);

    const LFQHeader& header() const { return header_; }

    std::array<QLabel*, 3> lblImport{};
    std::array<QLineEdit*, 2> txtImport{};
    std::array<QPushButton*, 2> cmdBrowse{};
    std::array<QPushButton*, 2> cmdImport{};
    SpreadGrid* grdData = nullptr;

public slots:
    void cmdBrowse_Click(int index);
    void cmdImport_Click(int index);

signals:
    // The window became the active window (the main window sets its menus then).
    void activated();

protected:
    void changeEvent(QEvent* event) override;

private:
    LFQHeader header_;
    QString lastError_;
    bool sourceIsDatabase_ = false; // the last source read was a database, not old text
    bool sourceTooLarge_ = false;   // the last source read was sound but larger than an import takes
};
