#include "common/RegressionPage.h"

#include "common/SignificantDigits.h"

#include <cmath>

QStringList FormatRegressionPage(const SingleArray& stats)
{
    QStringList texts{QString::number(std::lround(stats(1)))};
    // Intercept, its s.d. and limits; slope, likewise; mean and s.d. of x and of y.
    for (const int k : {2, 4, 6, 7, 3, 5, 8, 9, 10, 12, 11, 13})
        texts << FormatSignificant(stats(k), 3);
    const double r = stats(14);
    texts << FormatSignificant(r, 4) << FormatSignificant(r * r, 4);
    return texts;
}
