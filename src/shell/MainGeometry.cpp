#include "shell/MainGeometry.h"

#include "core/SettingsStore.h"
#include "shell/Version.h"

#include <cmath>

namespace {
const QString kSettings = QStringLiteral("Settings");

double readTwips(const QString& key, double defaultTwips)
{
    bool ok = false;
    const double value = GetSetting(kProgramTitle, kSettings, key, QString::number(defaultTwips)).toFloat(&ok);
    return ok && std::isfinite(value) ? value : defaultTwips;
}
} // namespace

int TwipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

float PixelsToTwips(int pixels)
{
    return static_cast<float>(pixels * kTwipsPerPixel);
}

QRect DefaultMainGeometry()
{
    return QRect(TwipsToPixels(1900), TwipsToPixels(1200), TwipsToPixels(10000), TwipsToPixels(8000));
}

StoredWindowPlacement LoadMainPlacement()
{
    StoredWindowPlacement placement;
    bool ok = false;
    placement.state =
        GetSetting(kProgramTitle, kSettings, QStringLiteral("WindowState"), QStringLiteral("0")).toInt(&ok);
    if (!ok || placement.state < 0 || placement.state > 2)
        placement.state = 0;
    placement.pixels = DefaultMainGeometry();
    if (placement.state == 0) {
        const int width = TwipsToPixels(readTwips(QStringLiteral("MainWidth"), 10000));
        const int height = TwipsToPixels(readTwips(QStringLiteral("MainHeight"), 8000));
        placement.pixels =
            QRect(TwipsToPixels(readTwips(QStringLiteral("MainLeft"), 1900)),
                  TwipsToPixels(readTwips(QStringLiteral("MainTop"), 1200)),
                  width > 0 ? width : placement.pixels.width(), height > 0 ? height : placement.pixels.height());
    }
    return placement;
}

void SaveMainPlacement(const StoredWindowPlacement& placement)
{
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
