#pragma once
// Shared pieces of the shell tests: a main window over a fresh settings store
// and program folder, and an editor that records the commands it receives.
#include "TestEnvironment.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/EditorRegistry.h"
#include "common/EditorWindow.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

// An editor that records each contract member called on it.
class RecordingEditor : public EditorWindow {
public:
    explicit RecordingEditor(QString type) : field(new QLineEdit(this)), type_(std::move(type)) {}
    QString WindowTypeCode() const override { return type_; }
    bool HasSampleColumns() const override { return type_ == QLatin1String("LFQ"); }

    bool OpenFile() override { return record("OpenFile"), openResult; }
    bool SaveFile() override
    {
        record("SaveFile");
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        return true;
    }
    bool SaveFileAs(const QString& path) override
    {
        record("SaveFileAs " + path);
        SetCaption(path);
        return true;
    }
    bool PrintFile(QPrinter&) override
    {
        record("PrintFile");
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        return true;
    }
    void Export() override { record("Export"); }
    void InsertRow() override { record("InsertRow"); }
    void InsertCol() override { record("InsertCol"); }
    void DeleteRow() override { record("DeleteRow"); }
    void DeleteCol(std::int16_t column) override { record(QStringLiteral("DeleteCol %1").arg(column)); }
    void AccessSubheader() override { record("AccessSubheader"); }
    int activeColumn() const override { return column; }

    QStringList calls;
    bool openResult = true;
    QString failure; // when set, SaveFile and PrintFile throw it
    int column = 0;
    QLineEdit* field;

private:
    void record(const QString& call) { calls << call; }
    QString type_;
};

// Registers a factory for the duration of a test and puts back what was there.
class ScopedEditorFactory {
public:
    ScopedEditorFactory(const QString& type, EditorFactory factory)
        : type_(type), previous_(RegisterEditor(type, std::move(factory)))
    {
    }
    ~ScopedEditorFactory() { RegisterEditor(type_, previous_); }

private:
    QString type_;
    EditorFactory previous_;
};

class ScopedAnalysisFactory {
public:
    ScopedAnalysisFactory(const QString& name, AnalysisWindowFactory factory)
        : name_(name), previous_(RegisterAnalysisWindow(name, std::move(factory)))
    {
    }
    ~ScopedAnalysisFactory() { RegisterAnalysisWindow(name_, previous_); }

private:
    QString name_;
    AnalysisWindowFactory previous_;
};

// Each test gets its own settings store and program folder (with Templates/
// and Help/ made by the test as needed) and, on request, a shown main window.
class ShellTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    frmMain& main();
    // Closes the main window as the user would (its unload runs) and forgets it.
    void closeMain();
    void trigger(const QString& actionName);
    // Puts a template of each given type in the program folder: the build's
    // own where it exists, else one with contents unique to the type.
    void makeTemplates(const QStringList& types);
    // Opens a file through File Open with the scripted dialog answering path.
    RecordingEditor* openWith(const QString& path);

    QString programFolder() const { return path("program"); }
    // The build's run-time folder (Templates/, Help/), the program folder of the real program.
    QString runtimeFolder() const { return previousProgram_; }
    // Activates a window and lets the events through until it is active.
    static bool activateAndWait(QWidget* window);

private:
    std::unique_ptr<frmMain> main_;
    QString previousSettings_;
    QString previousProgram_;
};
