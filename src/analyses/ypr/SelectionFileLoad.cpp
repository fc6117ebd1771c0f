#include "analyses/ypr/SelectionFileLoad.h"

#include "common/NumericInput.h"
#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"
#include "numerics/ParallelFor.h"
#include "storage/ReadStamp.h"

#include <QLocale>

#include <algorithm>

namespace {
// The read takes this share of the steps, the classes the rest (each of
// their passes costs about what the read of its records does).
constexpr int kReadSteps = kSelectionLoadSteps / 4;
// Classes formatted between two checks of the cancel flag.
constexpr std::size_t kClassesPerBatch = 65536;
// Two formats and two reads, each some tens of arithmetic steps.
constexpr double kWorkPerClass = 32.0;

bool Cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }
} // namespace

SelectionFileLoad LoadSelectionFile(const QString& path, const SelectionLoadProgress& progress,
                                    const std::atomic<bool>* cancel, const std::optional<QFont>& gridFont)
{
    SelectionFileLoad load;
    int shown = -1;
    const auto report = [&](int step) {
        if (progress && step > shown) {
            shown = step;
            progress(step);
        }
    };
    ReadTick tick;
    if (progress || cancel)
        tick = [&](long long records, long long total) {
            if (total > 0)
                report(static_cast<int>(kReadSteps * std::min(records, total) / total));
            return !Cancelled(cancel);
        };
    load.stamp = StampForRead(path);
    load.read = ReadPRBFile(path, tick);
    if (load.read.outcome != PRBFileRead::Outcome::Read)
        return load;
    const Array2<float>& table = load.read.table;
    const int n = std::max(table.colHi() - 2, 0);
    const auto count = static_cast<std::size_t>(n);

    // The classes as the grid shows them, each formatted (and its
    // probability read back as shown) on its own, so that a file of many
    // classes is shared out among workers.
    load.grid = SpreadGridRows(n, 2);
    // Two decimals, or as many as tell the classes apart and show them as
    // stored (0.01100, 0.01200 for classes of 0.001 in metres, as 11.00 and
    // 12.00 in millimetres; 0.0125, 0.0135 from 0.0125): the decimals of the
    // step and of the first two lengths. One class has no step: its length
    // is taken as a length without classes.
    const UnitOfLength unit = UnitNamed(load.read.header.unit);
    if (n >= 2) {
        const double first = table(1, 1), second = table(1, 2);
        load.lengthDecimals = std::max(MidlengthDecimals(second - first, first, unit, 2),
                                       MidlengthDecimals(second - first, second, unit, 2));
    } else if (n == 1) {
        load.lengthDecimals = LengthScaleOf(kNoClasses, table(1, 1), unit).decimals(2);
    }
    const QString lengthFormat = QStringLiteral("0.") + QString(load.lengthDecimals, QLatin1Char('0'));
    SelectionRows rows;
    rows.lengths.resize(count);
    rows.probabilities.resize(count);
    for (std::size_t first = 0; first < count; first += kClassesPerBatch) {
        if (Cancelled(cancel)) {
            load = SelectionFileLoad{};
            load.read.outcome = PRBFileRead::Outcome::Stopped;
            return load;
        }
        const std::size_t batch = std::min(kClassesPerBatch, count - first);
        ParallelForRange(batch, ParallelRangeWorkers(batch, kWorkPerClass * static_cast<double>(batch)),
                         [&](std::size_t begin, std::size_t end) {
                             // The user's locale, the two patterns and the reader of
                             // numbers, made once per chunk.
                             const QLocale locale;
                             const NumberPattern lengthPattern(lengthFormat, locale);
                             const NumberPattern probabilityPattern(QStringLiteral("0.00000"), locale);
                             const NumberReader reader;
                             for (std::size_t k = first + begin; k < first + end; ++k) {
                                 const int i = static_cast<int>(k) + 1;
                                 QString length = lengthPattern.format(table(1, i));
                                 QString probability = probabilityPattern.format(table(2, i));
                                 // Kept by the grid as long as it shows them: no
                                 // room beyond their characters.
                                 length.squeeze();
                                 probability.squeeze();
                                 rows.lengths[k] = table(1, i);
                                 rows.probabilities[k] = reader.toSingle(probability);
                                 load.grid.SetText(1, i, std::move(length));
                                 load.grid.SetText(2, i, std::move(probability));
                             }
                         });
        report(kReadSteps + static_cast<int>((kSelectionLoadSteps - kReadSteps) * (first + batch) / count));
    }
    if (gridFont)
        load.grid.MeasureWidths(*gridFont);
    if (n >= 2) {
        load.firstLength = table(1, 1);
        load.secondLength = table(1, 2);
    }
    load.classesRise = LengthsRiseByOneStep(rows.lengths);
    if (load.classesRise)
        load.retention = DeriveRetentionLengths(rows);
    return load;
}
