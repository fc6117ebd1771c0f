#include "shell/MenuState.h"

#include <QStringList>

std::optional<MenuState> MenuStateFor(const QString& code)
{
    static const QStringList rowEditors = {"ULF", "VLF", "VAL", "LAA", "GIN", "CAA", "MSD", "PRB"};
    // Editors of a fixed table: no row or column commands, but File Close and
    // Save (menu, Ctrl+S and the toolbar alike) as in every editor.
    static const QStringList fixedTables = {"XYF", "SPC", "FLT", "SCE"};
    if (code == kNoActiveForm)
        return MenuState{};
    if (code == QLatin1String("LFQ"))
        return MenuState{true, true, true, true, true, true, true, true, true, true};
    if (rowEditors.contains(code))
        return MenuState{true, true, true, true, true, true, false, true, false, true};
    if (fixedTables.contains(code)) {
        MenuState s;
        s.close = true;
        s.save = true;
        s.toolbarSave = true;
        return s;
    }
    return std::nullopt;
}
