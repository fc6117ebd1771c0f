/*
 * Keeps one process-wide map from type code to editor factory and one handler for the tables
 * pop-up. Registering, finding and listing share the map.
 */
#include "common/EditorRegistry.h"
#include "common/RegisteredWindows.h"

#include <QStringList>

#include <map>

namespace {
std::map<QString, EditorFactory>& factories()
{
    // Built on first use: registrations run while globals are initialised, when a namespace-scope
    // map in this file might not exist yet.
    static std::map<QString, EditorFactory> map;
    return map;
}

std::function<void(const QPoint&)>& tablesMenuHandler()
{
    static std::function<void(const QPoint&)> handler;
    return handler;
}
} // namespace

EditorFactory RegisterEditor(const QString& typeCode, EditorFactory factory)
{
    // Fetched before the map changes, since the entry is then overwritten, or erased when the new
    // factory is empty.
    EditorFactory previous = FindEditorFactory(typeCode);
    if (factory)
        factories()[typeCode] = std::move(factory);
    else
        factories().erase(typeCode);
    return previous;
}

QStringList RegisteredEditorTypes()
{
    QStringList types;
    for (const auto& entry : factories())
        types << entry.first;
    return types;
}

EditorFactory FindEditorFactory(const QString& typeCode)
{
    const auto it = factories().find(typeCode);
    return it == factories().end() ? EditorFactory() : it->second;
}

void SetTablesMenuHandler(std::function<void(const QPoint&)> handler)
{
    tablesMenuHandler() = std::move(handler);
}

void ShowTablesMenu(const QPoint& globalPos)
{
    if (tablesMenuHandler())
        tablesMenuHandler()(globalPos);
}
