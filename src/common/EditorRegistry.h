#pragma once
// Editor windows by file type. Each editor registers a factory for the type
// code of the files it edits; the main window's File New and File Open create
// their editors through it, so an editor plugs in without the main window
// knowing its class:
//
//     TANVO_REGISTER_EDITOR("LFQ", frmLFQ)   // in frmLFQ.cpp, at namespace scope
//
// The shell links the editor libraries whole, so such a registration in any
// of their files runs at start-up.
#include <QPoint>
#include <QString>

#include <functional>

class EditorWindow;

using EditorFactory = std::function<EditorWindow*()>;

// Registers (or replaces) the factory of a type code such as "LFQ"; returns
// the factory it replaced, empty if none.
EditorFactory RegisterEditor(const QString& typeCode, EditorFactory factory);
// The factory of a type code, empty when no editor has registered for it.
EditorFactory FindEditorFactory(const QString& typeCode);

// The main window's "Tables" pop-up, which an editor shows on a right click
// in its grid. The main window installs the handler.
void SetTablesMenuHandler(std::function<void(const QPoint& globalPos)> handler);
void ShowTablesMenu(const QPoint& globalPos);

#define TANVO_EDITOR_CONCAT2(a, b) a##b
#define TANVO_EDITOR_CONCAT(a, b) TANVO_EDITOR_CONCAT2(a, b)
#define TANVO_REGISTER_EDITOR(typeCode, EditorClass)                                                                   \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool TANVO_EDITOR_CONCAT(editorRegistered_, __LINE__) =                                     \
        (RegisterEditor(QStringLiteral(typeCode), [] { return new EditorClass; }), true);                              \
    }
