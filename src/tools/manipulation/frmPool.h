#pragma once
// Pool Samples: chosen samples added class by class into pooled samples with
// a date of the user's; the new file holds the pools and every sample not
// pooled, in date order. Works on the copy of the file read by Initialize.
#include "tools/manipulation/ToolFrame.h"

#include <array>

class QDateEdit;
class QListWidget;
class QListWidgetItem;

class frmPool : public ToolWindow {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kPool = 1, kCancel = 2, kSave = 3, kSaveAndExit = 4 };
    explicit frmPool(QWidget* parent = nullptr);
    // Loads a source; a file that cannot be read leaves the window empty
    // with pooling and saving unavailable.
    void Initialize(const QString& path);
    void cmdPool_Click(int index);
    void lstPool_Click();

    std::array<QLineEdit*, 4> txtPool{};
    std::array<QPushButton*, 5> cmdPool{};
    QListWidget* lstPool = nullptr;
    QDateEdit* dtpPool = nullptr;

    const std::vector<SamplePool>& pools() const { return pools_; }

private:
    void pool();
    void save();
    QDate firstSampleDate() const;
    // The sample of the new file, other than the samples being pooled, that
    // has the date: an earlier pool or a sample not pooled. Empty when none.
    QString sampleWithDate(const QDate& date, const std::vector<QListWidgetItem*>& chosen) const;
    // True when no other sample of the new file has the date, or the user
    // keeps it all the same.
    bool keepSharedDate(const QDate& date, const std::vector<QListWidgetItem*>& chosen) const;

    std::optional<LFQData> source_;
    std::vector<SamplePool> pools_;
};
