/*
 * Carries the main window's placement between pixels on screen and twips in the settings store.
 * Loading works out the default geometry first and lets usable stored values replace it one by
 * one; saving writes the same keys back. The key names are spelled out in both functions, so a
 * name changed in one must be changed in the other.
 */
#include "shell/MainGeometry.h"

#include "core/SettingsStore.h"
#include "shell/Version.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
const QString kSettings = QStringLiteral("Settings");

// The default doubles as the text for a missing key, so missing and unreadable values give the
// same result. The finite test is needed because Qt parses "inf" and "nan" successfully.
double readTwips(const QString& key, double defaultTwips)
{
    bool ok = false;
    const double value = GetSetting(kProgramTitle, kSettings, key, QString::number(defaultTwips)).toFloat(&ok);
    return ok && std::isfinite(value) ? value : defaultTwips;
}
} // namespace

// Rounds to the nearest pixel, halves away from zero: 1900 twips / 15 = 126.67 gives 127.
int TwipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

float PixelsToTwips(int pixels)
{
    return static_cast<float>(pixels * kTwipsPerPixel);
}

QRect DefaultMainGeometry(const QRect& available)
{
    // Most of the screen, centred: a first start shows the analysis windows
    // whole. A screen too small for the old fixed size gets all of it.
    if (!available.isValid())
        return QRect(TwipsToPixels(1900), TwipsToPixels(1200), TwipsToPixels(10000), TwipsToPixels(8000));
    const QSize size(available.width() * 9 / 10, available.height() * 9 / 10);
    // Half of what is left over goes on each side, counted from the area's own origin: 1920 by
    // 1040 at (0, 0) gives 1728 by 936 at (96, 52).
    return QRect(available.x() + (available.width() - size.width()) / 2,
                 available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
}

QRect DefaultMainGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return DefaultMainGeometry(screen ? screen->availableGeometry() : QRect());
}

StoredWindowPlacement LoadMainPlacement()
{
    StoredWindowPlacement placement;
    bool ok = false;
    placement.state =
        GetSetting(kProgramTitle, kSettings, QStringLiteral("WindowState"), QStringLiteral("0")).toInt(&ok);
    if (!ok || placement.state < 0 || placement.state > 2)
        placement.state = 0;
    const QRect fallback = DefaultMainGeometry();
    placement.pixels = fallback;
    if (placement.state == 0) {
        const int width = TwipsToPixels(readTwips(QStringLiteral("MainWidth"), PixelsToTwips(fallback.width())));
        const int height = TwipsToPixels(readTwips(QStringLiteral("MainHeight"), PixelsToTwips(fallback.height())));
        // A width or height of zero or less is replaced by the default; left and top may be
        // negative.
        placement.pixels = QRect(TwipsToPixels(readTwips(QStringLiteral("MainLeft"), PixelsToTwips(fallback.x()))),
                                 TwipsToPixels(readTwips(QStringLiteral("MainTop"), PixelsToTwips(fallback.y()))),
                                 width > 0 ? width : fallback.width(), height > 0 ? height : fallback.height());
    }
    return placement;
}

void SaveMainPlacement(const StoredWindowPlacement& placement)
{
    // In the other states the four keys keep the last normal geometry.
    if (placement.state == 0) {
        SaveSetting(kProgramTitle, kSettings, QStringLiteral("MainLeft"),
                    QString::number(PixelsToTwips(placement.pixels.x())));
        SaveSetting(kProgramTitle, kSettings, QStringLiteral("MainTop"),
                    QString::number(PixelsToTwips(placement.pixels.y())));
        SaveSetting(kProgramTitle, kSettings, QStringLiteral("MainWidth"),
                    QString::number(PixelsToTwips(placement.pixels.width())));
        SaveSetting(kProgramTitle, kSettings, QStringLiteral("MainHeight"),
                    QString::number(PixelsToTwips(placement.pixels.height())));
    }
    SaveSetting(kProgramTitle, kSettings, QStringLiteral("WindowState"), QString::number(placement.state));
}
