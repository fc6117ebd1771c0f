/*
 * Drives a real main window with synthetic keys and clicks, and keeps what Qt prints meanwhile so
 * a test can search it. SetUp puts the settings folder, the message and file answers and the
 * dialog handler in place before it builds the window, and TearDown takes them away after the
 * window is gone. The gesture helpers build on one another: the larger ones open an editor or
 * tool, then go through type() and key(), which aim at whichever widget has the focus. Focus is
 * therefore the state they share, and a click or a focus check comes before typing. settle() lets
 * the queued work of a gesture finish before its result is read.
 */
#include "InteractionFixture.h"
#include "GroupedFiles.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/mortality/frmGillNet.h"
#include "common/frmImport.h"

#include "core/SettingsStore.h"
#include "editors/lf/RegisterLfEditors.h"
#include "editors/lf/frmLFQSub.h"
#include "editors/lf/frmTip1.h"
#include "editors/other/RegisterOtherEditors.h"
#include "tools/manipulation/frmPool.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <mutex>

namespace {
QStringList& warnings()
{
    static QStringList list;
    return list;
}

// Warnings and anything graver are kept for the tests, while debug and info text only goes to
// stderr.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings() << message;
    fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

void InteractionTest::SetUp()
{
    // SetUp runs before each test, but the editor registrations and the message handler belong to
    // the process, so they are made once and stay.
    static std::once_flag registered;
    std::call_once(registered, [] {
        RegisterLfEditors();
        RegisterOtherEditors();
        qInstallMessageHandler(collect);
    });
    // Emptied before the window is built, so warnings from its construction count for this test
    // and those of an earlier test do not.
    warnings().clear();
    ASSERT_TRUE(dir_.isValid());
    // Remembered for TearDown. The switch to the temporary folder precedes the main window, so
    // settings it reads or writes stay inside the test's directory.
    previousSettings_ = SettingsFolder();
    QDir().mkpath(path("settings"));
    SetSettingsFolder(path("settings"));
    messages_ = std::make_unique<ScopedScriptedResponder>();
    files_ = std::make_unique<ScopedScriptedFileDialog>();
    // The sample header of a new sample is answered with a date and OK; the tip, with OK.
    dialogs_ = std::make_unique<ScopedModalDialogHandler>([](QDialog& dialog) {
        if (auto* tip = qobject_cast<frmTip1*>(&dialog)) {
            tip->cmdOK->click();
            return static_cast<int>(QDialog::Accepted);
        }
        if (auto* sub = qobject_cast<frmLFQSub*>(&dialog)) {
            sub->cmbLFQDate[0]->setCurrentIndex(sub->cmbLFQDate[0]->findText(QStringLiteral("15")));
            sub->cmbLFQDate[1]->setCurrentIndex(sub->cmbLFQDate[1]->findText(QStringLiteral("6")));
            sub->txtDateYear->setText(QStringLiteral("1998"));
            sub->cmdLFQ[0]->click();
            // The click on the button decides the result, so a dialog that did not accept the date
            // is not reported as accepted.
            return sub->result();
        }
        // A dialog nobody planned for fails the test but is still answered, so the test does not
        // hang in it.
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return static_cast<int>(QDialog::Rejected);
    });
    main_ = std::make_unique<frmMain>();
    main_->ShowAsStored();
    ASSERT_TRUE(WaitExposed(main_.get()));
    ASSERT_TRUE(ActivateWindow(main_.get()));
    // Placed and framed as the window manager has it: a late answer of the
    // window manager moves nothing under a test.
    ASSERT_TRUE(WindowManagerCaughtUp());
}

void InteractionTest::TearDown()
{
    // Null when an assertion stopped SetUp before the window was made, as TearDown runs even then.
    if (main_) {
        // Every child goes without the questions of a real closing.
        for (QMdiSubWindow* sub : main_->mdiArea()->subWindowList())
            delete sub;
        main_.reset();
    }
    // Released only after the window, which may still call on them while it is destroyed.
    dialogs_.reset();
    files_.reset();
    messages_.reset();
    SetSettingsFolder(previousSettings_);
}

// The answer is queued before the shortcut, because the file dialog asks for it while the key is
// being handled. The name is taken inside the test's directory, whereas openFile() uses its path
// as given. Both return whichever editor is active afterwards, or null.
EditorWindow* InteractionTest::newFile(const QString& fileName)
{
    (*files_)->queuePath(path(fileName));
    QTest::keyClick(main_.get(), Qt::Key_N, Qt::ControlModifier);
    settle();
    return main_->activeEditor();
}

EditorWindow* InteractionTest::openFile(const QString& file)
{
    (*files_)->queuePath(file);
    QTest::keyClick(main_.get(), Qt::Key_O, Qt::ControlModifier);
    settle();
    return main_->activeEditor();
}

EditorWindow* InteractionTest::newXYFileWithAPoint(const QString& fileName, const QString& title)
{
    EditorWindow* xy = newFile(fileName);
    if (!xy) {
        ADD_FAILURE() << "no editor of " << fileName.toStdString();
        return nullptr;
    }
    // Typing follows the focus, so without this check the header would land in some other widget.
    if (!hasFocusInside(xy)) {
        ADD_FAILURE() << "the new XY editor has not the focus";
        return nullptr;
    }
    typeLines({title, QStringLiteral("Age"), QStringLiteral("Length")});
    SpreadGrid* grid = gridOf(xy);
    if (!grid) {
        ADD_FAILURE() << "the XY editor has no grid";
        return nullptr;
    }
    clickCell(grid, 1, 1);
    type(QStringLiteral("2"));
    key(Qt::Key_Tab);
    type(QStringLiteral("14.5"));
    key(Qt::Key_Return);
    return xy;
}

frmImport* InteractionTest::importTyping(const QString& source, const QString& destination)
{
    main_->action(QStringLiteral("ImportMenu"))->trigger();
    settle();
    auto* import = qobject_cast<frmImport*>(main_->analysisWindow(QStringLiteral("frmImport")));
    if (!import)
        return nullptr;
    QTest::mouseClick(import->txtImport[0], Qt::LeftButton);
    type(source);
    QTest::mouseClick(import->txtImport[1], Qt::LeftButton);
    type(destination);
    return import;
}

frmGillNet* InteractionTest::openGillnetOnTwoNets()
{
    std::vector<double> netA, netB;
    for (int i = 0; i < 30; ++i) {
        const double L = 5 + i;
        // A normal curve with 32 = 2 * 4 * 4, rounded to one decimal. For netA, i = 15 gives L =
        // 20 and the peak of 1000; i = 19 gives L = 24 and 1000 * exp(-0.5) = 606.5. netB has the
        // same curve 5 cm higher, with its peak at i = 20.
        netA.push_back(std::round(1000 * std::exp(-(L - 20) * (L - 20) / 32) * 10) / 10);
        netB.push_back(std::round(1000 * std::exp(-(L - 25) * (L - 25) / 32) * 10) / 10);
    }
    const QString lfq = WriteGroupedFile(path(QString()), QStringLiteral("nets"), QStringLiteral("Oreochromis"), 5, 1,
                                         {{1, 1, 2000, netA}, {1, 2, 2000, netB}});
    if (!openFile(lfq)) {
        ADD_FAILURE() << "the file did not open: " << (*messages_)->lastText().toStdString();
        return nullptr;
    }
    main_->action(QStringLiteral("ProbMnu(1)"))->trigger();
    settle();
    auto* w = qobject_cast<frmGillNet*>(main_->analysisWindow(QStringLiteral("frmGillNet")));
    if (!w)
        ADD_FAILURE() << "the gillnet window did not open: " << (*messages_)->lastText().toStdString();
    return w;
}

frmPool* InteractionTest::poolFirstTwoSamples()
{
    main_->action(QStringLiteral("SMMenu(4)"))->trigger();
    settle();
    auto* pool = qobject_cast<frmPool*>(main_->analysisWindow(QStringLiteral("frmPool")));
    if (!pool) {
        ADD_FAILURE() << "no pooling window: " << (*messages_)->lastText().toStdString();
        return nullptr;
    }
    // Rows of this list count from 0, unlike the rows of clickCell(). Nothing settles after the
    // last click, so a caller that needs queued work done calls settle() itself.
    ClickListRow(*pool->lstPool, 0);
    ClickListRow(*pool->lstPool, 1);
    QTest::mouseClick(pool->cmdPool[frmPool::kPool], Qt::LeftButton);
    return pool;
}

void InteractionTest::key(int k, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    // A fatal failure leaves only this function. The calling test goes on unless it checks for the
    // failure.
    ASSERT_NE(target, nullptr) << "no widget has the keyboard focus";
    QTest::keyClick(target, static_cast<Qt::Key>(k), modifiers);
}

void InteractionTest::type(const QString& text)
{
    for (const QChar ch : text) {
        // Looked up again for each character, since a keystroke can move the focus, for instance
        // when the first one opens an editor in a grid cell. Characters must be within Latin-1, as
        // toLatin1() turns others into 0.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no widget has the keyboard focus";
        QTest::keyClick(target, ch.toLatin1());
    }
}

void InteractionTest::typeLines(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        // Enter comes before each text but the first, so the focus stays in the last box. An empty
        // text leaves its box as it is and just passes on.
        if (i > 0)
            key(Qt::Key_Return);
        type(lines[i]);
    }
}

SpreadGrid* InteractionTest::typeProbabilities(QWidget* editor,
                                              const std::vector<std::pair<QString, QString>>& classes)
{
    typeLines({QStringLiteral("Upeneus"), QStringLiteral("Trawl 1998")});
    SpreadGrid* grid = gridOf(editor);
    if (!grid)
        return nullptr;
    clickCell(grid, 1, 1);
    for (const auto& [midlength, probability] : classes) {
        // An empty midlength skips the Tab as well, because the cursor is already on the
        // probability and a Tab would carry it off that cell.
        if (!midlength.isEmpty()) {
            type(midlength);
            key(Qt::Key_Tab);
        }
        type(probability);
        key(Qt::Key_Return);
    }
    return grid;
}

bool InteractionTest::saveShowsNothing()
{
    (*messages_)->clear();
    key(Qt::Key_S, Qt::ControlModifier);
    settle();
    // True says only that no message appeared, not that a file was written; callers read the file
    // back for that.
    return (*messages_)->messages().empty();
}

void InteractionTest::clickCell(SpreadGrid* grid, int col, int row, Qt::KeyboardModifiers modifiers)
{
    // Callers count columns and rows from 1 with the column first, while the model counts from 0
    // with the row first: column 2, row 3 becomes index(2, 1).
    const QModelIndex index = grid->model()->index(row - 1, col - 1);
    // visualRect() is relative to the viewport, so the cell must be scrolled into view before its
    // centre can be clicked.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(index).center());
}

SpreadGrid* InteractionTest::gridOf(QWidget* window)
{
    // Accepts null, so the result of a failed opening can be passed straight in and gives null
    // again.
    return window ? window->findChild<SpreadGrid*>(QStringLiteral("grdData")) : nullptr;
}

bool InteractionTest::hasFocusInside(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf() is false for the widget itself, hence the separate comparison.
    return window && focus && (focus == window || window->isAncestorOf(focus));
}

void InteractionTest::settle()
{
    // A number of passes, not a time: a slow pass on a busy machine does the
    // same work as a quick one.
    for (int pass = 0; pass < 10; ++pass) {
        // processEvents() does not carry out deferred deletes by itself, so they are sent
        // explicitly. Each pass may queue more work, which the next one takes up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QStringList InteractionTest::warningsContaining(const QString& fragment) const
{
    // Matches any part of a message, with case respected, among those kept since this test's
    // SetUp.
    return warnings().filter(fragment);
}
