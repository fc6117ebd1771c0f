#include "analyses/ypr/SelectionSums.h"

#include "analyses/ypr/RowThreads.h"
#include "analyses/ypr/YRFormulaTerms.h"

#include <cmath>
#include <cstddef>

namespace {

// What each L50/Loo of the list gives: the retention lengths used and the
// ogive, or a value of 0 for every E.
struct Column {
    SelectionUsed used;
    bool zero = true;
    std::vector<float> ownRetention; // the logistic ogive moved to this L50
    const float* retention = nullptr;
};

// What depends only on the class: c = L/Loo as U = 1 − c, U^(M/K) (Y'/R),
// the bracket at 1/(M/K) (B'/R), and the bases of the survival ratio.
struct ClassTerms {
    std::vector<double> u;
    std::vector<float> power;
    std::vector<double> unexploitedBracket;
    std::vector<float> startBase, endBase;
    std::vector<char> fished; // below Loo − CI: survival goes through the ratio
};

class Sums {
public:
    Sums(SelectionQuantity quantity, float mk, float loo, const SelectionData& data, const std::vector<float>& ratios)
        : yield_(quantity == SelectionQuantity::Yield), mk_(mk), n_(data.rowCount)
    {
        const bool given = !data.retention.empty();
        const bool usable = n_ >= 1 && data.classWidth > 0.0f && mk > 0.0f && loo > 0.0f &&
                            !(given && static_cast<int>(data.retention.size()) < n_);
        columns_.resize(ratios.size());
        bool anyUsed = false;
        for (std::size_t j = 0; j < ratios.size(); ++j) {
            Column& col = columns_[j];
            float l50Loo = ratios[j];
            if (l50Loo <= 0.0f)
                l50Loo = kL50LooClamp;
            const float currentL50 = static_cast<float>(static_cast<double>(l50Loo) * loo);
            col.used = SelectionUsed{currentL50, 0.0f, false};
            if (currentL50 <= 0.0f)
                continue;
            float currentL75 = 0.0f;
            if (!given) {
                if (data.l50 <= 0.0f)
                    continue;
                currentL75 =
                    static_cast<float>(static_cast<double>(data.l75) * (static_cast<double>(currentL50) / data.l50));
            } else {
                currentL75 = static_cast<float>(static_cast<double>(data.l75) *
                                                (data.l50 > 0.0f ? static_cast<double>(currentL50) / data.l50 : 0.0));
            }
            col.used.l75 = currentL75;
            col.used.l75Set = true;
            if (!usable || (!given && !(currentL75 > currentL50)))
                continue;
            col.zero = false;
            anyUsed = true;
            if (given) {
                col.retention = data.retention.data();
            } else {
                col.ownRetention = LogisticRetention(currentL50, currentL75, data.firstLength, data.classWidth, n_);
                col.retention = col.ownRetention.data();
            }
        }
        if (anyUsed)
            prepareClasses(loo, data);
    }

    std::size_t classCount() const { return anyClasses() ? static_cast<std::size_t>(n_) : 0; }

    // Scratch of one worker: the class values of its current E and the
    // survival ratios of the fully retained classes at that E.
    struct Scratch {
        std::vector<float> classValue;
        std::vector<double> fullRatio;
        std::vector<char> fullRatioDone;
    };

    void fillRow(float e, double* values, Scratch& s, const SelectionRunControl& control) const
    {
        if (!anyClasses()) {
            for (std::size_t j = 0; j < columns_.size(); ++j)
                values[j] = 0.0;
            return;
        }
        if (e >= 1.0f)
            e = yield_ ? kSelectionYREClamp : kKnifeEClamp;
        const auto n = static_cast<std::size_t>(n_);
        // Class values at c = L_i/Loo, index 1..n; n + 1 stays 0, and the
        // Y'/R sum, over n − 1 classes, takes class n as 0 too.
        s.classValue.assign(n + 2, 0.0f);
        const float m = ExploitedTerm(mk_, e);
        for (std::size_t i = 1; i <= n; ++i) {
            const double u = classes_.u[i - 1];
            if (yield_)
                s.classValue[i] =
                    static_cast<float>(RoundedBracket(u, m) * (static_cast<double>(classes_.power[i - 1]) * e));
            else
                s.classValue[i] = static_cast<float>((1.0 - e) * RoundedBracket(u, m) / classes_.unexploitedBracket[i - 1]);
        }
        if (yield_)
            s.classValue[n] = 0.0f;
        s.fullRatio.assign(n, 0.0);
        s.fullRatioDone.assign(n, 0);
        const float f = static_cast<float>(static_cast<double>(mk_) * e / (1.0 - e)); // F/K
        for (std::size_t j = 0; j < columns_.size(); ++j) {
            if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed))
                return;
            values[j] = columns_[j].zero ? 0.0 : cellValue(columns_[j].retention, f, s);
            if (control.pointsDone != nullptr)
                control.pointsDone->fetch_add(1, std::memory_order_relaxed);
            if (control.afterPoint)
                control.afterPoint();
        }
    }

    const std::vector<Column>& columns() const { return columns_; }

private:
    bool anyClasses() const { return !classes_.u.empty(); }

    void prepareClasses(float loo, const SelectionData& data)
    {
        const auto n = static_cast<std::size_t>(n_);
        const float ci = data.classWidth;
        const float m0 = static_cast<float>(1.0 / mk_);
        const float lastStart = static_cast<float>(static_cast<double>(loo) - ci);
        classes_.u.resize(n);
        classes_.power.resize(yield_ ? n : 0);
        classes_.unexploitedBracket.resize(yield_ ? 0 : n);
        classes_.startBase.resize(n);
        classes_.endBase.resize(n);
        classes_.fished.resize(n);
        float length = data.firstLength;
        for (std::size_t i = 0; i < n; ++i) {
            // A class at or beyond Loo adds nothing (its G before it is 0); it
            // is evaluated at u = 0 so that no power of a negative base arises.
            const double u = std::max(0.0, 1.0 - static_cast<double>(length) / loo);
            classes_.u[i] = u;
            if (yield_)
                classes_.power[i] = static_cast<float>(std::pow(u, static_cast<double>(mk_)));
            else
                classes_.unexploitedBracket[i] = RoundedBracket(u, m0);
            classes_.fished[i] = lastStart > length ? 1 : 0;
            classes_.endBase[i] = static_cast<float>(1.0 - (static_cast<double>(length) + ci) / loo);
            classes_.startBase[i] = static_cast<float>(1.0 - static_cast<double>(length) / loo);
            length += ci;
        }
    }

    // r_i = (end base / start base)^(F/K · P_i), two powers as the per-call
    // form takes them; 0 from the class that reaches Loo − CI.
    double survivalRatio(std::size_t i, double g) const
    {
        const double denominator = std::pow(static_cast<double>(classes_.startBase[i]), g);
        return denominator != 0.0 ? std::pow(static_cast<double>(classes_.endBase[i]), g) / denominator : 0.0;
    }

    double cellValue(const float* retention, float f, Scratch& s) const
    {
        const auto n = static_cast<std::size_t>(n_);
        const std::vector<float>& value = s.classValue;
        // G_{i−1} and G_i carried along; the terms added in class order as the
        // per-call form adds them (Y'/R in double, B'/R in single precision).
        double before = 1.0;
        double ysum = 0.0;
        float bsum = 0.0f;
        for (std::size_t i = 1; i <= n; ++i) {
            const float p = retention[i - 1];
            double ratio = 0.0;
            if (classes_.fished[i - 1] != 0) {
                // A fully retained class has g = F/K at every L50/Loo of this E.
                if (p == 1.0f) {
                    if (s.fullRatioDone[i - 1] == 0) {
                        s.fullRatio[i - 1] = survivalRatio(i - 1, static_cast<double>(f) * p);
                        s.fullRatioDone[i - 1] = 1;
                    }
                    ratio = s.fullRatio[i - 1];
                } else {
                    ratio = survivalRatio(i - 1, static_cast<double>(f) * p);
                }
            }
            const double after = before * ratio;
            if (yield_) {
                if (i <= n - 1)
                    ysum += static_cast<float>((value[i] * before - value[i + 1] * after) * p);
            } else {
                bsum += static_cast<float>((value[i] * before - value[i + 1] * after) * p);
            }
            before = after;
        }
        if (yield_)
            return ysum;
        // RelativeBRSelection's floor.
        return bsum < 0.00001f ? 0.0f : bsum;
    }

    bool yield_;
    float mk_;
    int n_;
    std::vector<Column> columns_;
    ClassTerms classes_;
};

} // namespace

SelectionCells SelectionSumsOver(SelectionQuantity quantity, float mk, float loo, const SelectionData& data,
                                 const std::vector<float>& es, const std::vector<float>& ratios,
                                 const SelectionRunControl& control)
{
    const Sums sums(quantity, mk, loo, data, ratios);
    SelectionCells cells;
    const std::size_t width = ratios.size();
    cells.values.assign(es.size() * width, 0.0);
    const auto fillRows = [&sums, es = es.data(), values = cells.values.data(), width,
                           control](std::size_t first, std::size_t last) {
        Sums::Scratch scratch;
        for (std::size_t i = first; i < last; ++i)
            sums.fillRow(es[i], values + i * width, scratch, control);
    };
    const double classes = static_cast<double>(std::max<std::size_t>(sums.classCount(), 1));
    FillRowsOnThreads(es.size(), static_cast<double>(es.size()) * static_cast<double>(width) * classes, fillRows);
    if (!es.empty() && width > 0)
        cells.lastUsed = sums.columns().back().used;
    return cells;
}

double MaxYRSelection(float mk, float loo, const SelectionData& data, SelectionUsed* used)
{
    return MaxYRSelection(mk, loo, data, SelectionRunControl{}, used);
}

double MaxYRSelection(float mk, float loo, const SelectionData& data, const SelectionRunControl& control,
                      SelectionUsed* used)
{
    std::vector<float> ratios, es;
    for (int i = 0; i < 30; ++i)
        ratios.push_back(static_cast<float>(i / 30.0));
    for (int j = 0; j < 20; ++j)
        es.push_back(static_cast<float>(j / 20.0));
    const SelectionCells cells = SelectionSumsOver(SelectionQuantity::Yield, mk, loo, data, es, ratios, control);
    double best = 0.0;
    for (double y : cells.values)
        if (y > best)
            best = y;
    // The scan ends at the last L50/Loo and the last E.
    if (used)
        *used = cells.lastUsed;
    return best * 1.1;
}
