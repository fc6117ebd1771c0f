/*
 * Holds one process-wide map from window name to factory, and keeps track of which windows stay in
 * front. Registrations fill the map and lookups by name read it; an unknown name yields an empty
 * factory, which a caller has to test before calling it. The wish to stay in front is stored as a
 * property on the window itself, so it can be read back even when there was no frame to raise yet.
 */
#include "common/AnalysisWindowRegistry.h"
#include "common/RegisteredWindows.h"

#include <QMdiSubWindow>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <map>

namespace {
const char* const kTopMostProperty = "tanvoTopMost";

std::map<QString, AnalysisWindowFactory>& factories()
{
    // Built on first use, so a registration that runs during static initialisation of another file
    // finds the map ready, whatever the order.
    static std::map<QString, AnalysisWindowFactory> map;
    return map;
}

QMdiSubWindow* enclosingSubWindow(QWidget* window)
{
    for (QWidget* w = window; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}
} // namespace

AnalysisWindowFactory RegisterAnalysisWindow(const QString& windowName, AnalysisWindowFactory factory)
{
    AnalysisWindowFactory previous = FindAnalysisWindowFactory(windowName);
    if (factory)
        factories()[windowName] = std::move(factory);
    else
        factories().erase(windowName);
    return previous;
}

QStringList RegisteredAnalysisWindows()
{
    QStringList names;
    for (const auto& entry : factories())
        names << entry.first;
    return names;
}

AnalysisWindowFactory FindAnalysisWindowFactory(const QString& windowName)
{
    const auto it = factories().find(windowName);
    return it == factories().end() ? AnalysisWindowFactory() : it->second;
}

void SetTopMost(QWidget* window, bool onTop)
{
    if (!window)
        return;
    window->setProperty(kTopMostProperty, onTop);
    QWidget* frame = enclosingSubWindow(window);
    // Without an enclosing sub-window, only a visible top-level window is raised itself; otherwise
    // the property set above is all that changes.
    if (!frame)
        frame = window->isWindow() && window->isVisible() ? window : nullptr;
    if (!frame || frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing a window flag hides the window; show it again where it was.
    const bool visible = frame->isVisible();
    frame->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        frame->show();
}

bool IsTopMost(const QWidget* window)
{
    return window && window->property(kTopMostProperty).toBool();
}
