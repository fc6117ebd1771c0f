/*
 * Measures text widths through two caches filled on demand, so an estimate may write and threads
 * must not share one object.
 */
#include "common/TextWidths.h"

// -1 marks a character not yet measured, as 0 can be a real advance.
TextWidths::TextWidths(const QFont& font) : metrics_(font) { ascii_.fill(-1.0); }

double TextWidths::estimate(QStringView text)
{
    double sum = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // One character from 128 up discards the sum so far.
        if (u >= ascii_.size())
            return exact(text.toString());
        double& advance = ascii_[u];
        if (advance < 0)
            advance = metrics_.horizontalAdvance(ch);
        sum += advance;
    }
    return sum;
}

double TextWidths::exact(const QString& text)
{
    const auto found = laidOut_.constFind(text);
    if (found != laidOut_.cend())
        return *found;
    const double width = metrics_.horizontalAdvance(text);
    laidOut_.insert(text, width);
    return width;
}
