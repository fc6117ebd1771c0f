#pragma once
// Which File and Edit commands a window-type code switches on.
#include <QString>

#include <optional>

struct MenuState {
    bool close = false;
    bool save = false;
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool insertRow = false;
    bool insertColumn = false;
    bool deleteRow = false;
    bool deleteColumn = false;
    bool toolbarSave = false;

    bool operator==(const MenuState&) const = default;
};

inline const QString kNoActiveForm = QStringLiteral("NoActiveForm");

// The state of a code, compared exactly (case included); no value for a code
// that matches no row, which leaves every item as it was.
std::optional<MenuState> MenuStateFor(const QString& windowTypeCode);
