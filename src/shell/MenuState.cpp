#include "shell/MenuState.h"

#include <QStringList>

std::optional<MenuState> MenuStateFor(const QString& code)
{
    static const QStringList rowEditors = {"ULF", "VLF", "VAL", "LAA", "GIN", "CAA", "MSD", "PRB"};
    static const QStringList saveOnly = {"XYF", "SPC", "FLT", "SCE"};
    if (code == kNoActiveForm)
        return MenuState{};
    if (code == QLatin1String("LFQ"))
        return MenuState{true, true, true, true, true, true, true, true, true, true};
    if (rowEditors.contains(code))
        return MenuState{true, true, true, true, true, true, false, true, false, true};
    if (saveOnly.contains(code)) {
        MenuState s;
        s.toolbarSave = true;
        return s;
    }
    return std::nullopt;
}
