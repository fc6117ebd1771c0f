// A save on the window thread that must wait for a lock another program
// holds: once the wait has lasted half a second the program shows what it
// waits for, with Cancel, and a click on Cancel ends the wait with the save
// refused, saying so; the windows stay the user's.
#include "FileContents.h"
#include "InteractionFixture.h"
#include "WindowWaits.h"

#include "common/LockWaitDialog.h"
#include "storage/FileLocks.h"
#include "storage/LockWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

namespace {
QWidget* ShownWaitDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("lockWaitDialog") && w->isVisible())
            return w;
    return nullptr;
}
} // namespace

using LockWaitDialogTest = InteractionTest;

TEST_F(LockWaitDialogTest, ASaveWaitingForAnotherProgramsLockShowsWhatItWaitsForAndCancelEndsIt)
{
    InstallLockWaitDialog();
    EditorWindow* xy = newXYFileWithAPoint(QStringLiteral("points.xyf"), QStringLiteral("Growth"));
    ASSERT_TRUE(xy);
    // Another program holds the lock of the folder, and never lets go.
    const QString lockFile = QDir(dir_.path()).filePath(QStringLiteral(".tanvo-replace-lock"));
    const int holder = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(holder, 0);
    int err = 0;
    ASSERT_TRUE(TakeOwnLock(holder, false, &err)) << err;
    const QByteArray made = FileBytes(path("points.xyf"));

    // While the save waits, the user sees the window, waits for it to be
    // shown and active, reads it and clicks Cancel.
    QString shownText;
    bool clicked = false;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* dialog = ShownWaitDialog();
        if (clicked || !dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() ||
            !dialog->isActiveWindow())
            return;
        shownText = dialog->findChild<QLabel*>(QStringLiteral("lblWaitingFor"))->text();
        auto* cancel = dialog->findChild<QAbstractButton*>(QStringLiteral("cmdCancel"));
        QTest::mouseClick(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
        clicked = true;
    });
    user.start();
    (*messages_)->clear();
    ActivateWindow(xy);
    key(Qt::Key_S, Qt::ControlModifier);
    user.stop();
    ::close(holder);

    EXPECT_TRUE(clicked) << "the wait never showed, or never became active";
    EXPECT_TRUE(shownText.contains(QDir::toNativeSeparators(lockFile))) << shownText.toStdString();
    EXPECT_EQ(ShownWaitDialog(), nullptr);
    EXPECT_TRUE((*messages_)->lastText().contains("the wait for the lock of the folder")) <<
        (*messages_)->lastText().toStdString();
    EXPECT_TRUE((*messages_)->lastText().contains("was cancelled")) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(FileBytes(path("points.xyf")), made); // as File New made it
    InstallLockWaitView({});
}
