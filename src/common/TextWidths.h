#pragma once
// Widths in pixels of the many short texts of a grid in one font, without
// laying out every text. A text of ASCII characters is estimated as the sum
// of its characters' advances, each character measured once; any other text
// is laid out once and remembered. The estimate leaves out kerning, which in
// the grid's fonts only narrows digits and letters by a fraction of a pixel;
// a caller that must be exact lays out its widest text whole with exact().
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>

#include <array>

class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    double estimate(QStringView text);
    // The text laid out as it is drawn.
    double exact(const QString& text);

private:
    QFontMetricsF metrics_;
    std::array<double, 128> ascii_;
    QHash<QString, double> laidOut_;
};
