// Every read-out of every window the user can open (a box that shows a
// result, a file's header or a value handed over, and takes no typing) is
// shown as one: clicked and typed into, it changes nothing, neither itself
// nor the box the user typed in before; and it does not look like a box to
// type in (its inside is the window's grey, not the white of an input or the
// light yellow of a required one).
#include "ShellFixture.h"

#include "common/RegisteredWindows.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "editors/lf/RegisterLfEditors.h"
#include "editors/other/RegisterOtherEditors.h"

#include <QAbstractScrollArea>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <map>

namespace {
// Brings the page of every tab widget that holds the box to the front.
void ShowPagesOf(QWidget* box, QWidget* window)
{
    for (QWidget* w = box; w && w != window; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs)
            tabs->setCurrentWidget(w);
    }
    QApplication::processEvents();
}

// The colour of most pixels along the middle line of the box, its borders left out.
QColor Inside(QLineEdit* box)
{
    const QImage image = box->grab().toImage();
    std::map<QRgb, int> count;
    for (int x = 3; x < image.width() - 3; ++x)
        ++count[image.pixel(x, image.height() / 2)];
    QRgb most = 0;
    int best = -1;
    for (const auto& [rgb, n] : count)
        if (n > best)
            most = rgb, best = n;
    return QColor::fromRgb(most);
}

// The texts of every box of the window.
QStringList Texts(QWidget* window)
{
    QStringList texts;
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        texts << box->text();
    return texts;
}
} // namespace

TEST_F(ShellTest, EveryReadOutTakesNoTypingAndDoesNotLookLikeAnInput)
{
    RegisterLfEditors();
    RegisterOtherEditors();
    ScopedScriptedResponder responder;
    ScopedScriptedFileDialog files;
    frmMain& w = main();
    ASSERT_TRUE(activateAndWait(&w));
    const QString grey = w.palette().color(QPalette::Window).name();

    std::vector<std::pair<QString, std::function<QWidget*()>>> windows;
    for (const QString& type : RegisteredEditorTypes())
        windows.emplace_back(type, [type] { return static_cast<QWidget*>(FindEditorFactory(type)()); });
    for (const QString& name : RegisteredAnalysisWindows())
        windows.emplace_back(name, FindAnalysisWindowFactory(name));

    int readOuts = 0;
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name.toStdString());
        QWidget* window = make();
        if (!window)
            continue; // a window that opens only from another (the logit plot)
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QMdiSubWindow* sub = w.mdiArea()->addSubWindow(window);
        sub->show();
        w.mdiArea()->setActiveSubWindow(sub);
        ASSERT_TRUE(activateAndWait(&w));
        // A box of the window that takes typing, to type in before each read-out.
        QLineEdit* input = nullptr;
        for (QLineEdit* box : window->findChildren<QLineEdit*>())
            if (!box->isReadOnly() && box->isEnabled() && !input)
                input = box;
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            // Boxes inside other widgets (a combo box's, a grid's editor) are theirs.
            if (!box->isReadOnly() || qobject_cast<QAbstractScrollArea*>(box->parentWidget()) ||
                box->parentWidget()->inherits("QComboBox"))
                continue;
            SCOPED_TRACE((box->objectName().isEmpty() ? QStringLiteral("box %1").arg(readOuts) : box->objectName())
                             .toStdString());
            ++readOuts;
            ShowPagesOf(box, window);
            if (!box->isVisible())
                continue; // kept for a report, never on show
            // The grey of the program's windows (a style sheet of the window may recolour the box's own palette).
            EXPECT_EQ(Inside(box).name().toStdString(), grey.toStdString()) << "it looks like a box to type in";
            if (!box->isEnabled())
                continue; // until there is a result to show: it takes no click
            if (input && input->isVisible()) {
                QTest::mouseClick(input, Qt::LeftButton);
                ShowPagesOf(box, window);
            }
            QTest::mouseClick(box, Qt::LeftButton);
            const QStringList before = Texts(window);
            if (QWidget* typedInto = QApplication::focusWidget())
                QTest::keyClicks(typedInto, QStringLiteral("9.5"));
            QApplication::processEvents();
            EXPECT_EQ(Texts(window), before) << "the keys typed after a click into it changed a box";
        }
        delete sub;
        QApplication::processEvents();
    }
    EXPECT_GT(readOuts, 100) << "the windows' read-outs were not found";
}
