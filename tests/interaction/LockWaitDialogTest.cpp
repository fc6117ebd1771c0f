// A save on the window thread that must wait for a lock another program
// holds: once the wait has lasted half a second the program shows what it
// waits for, with Cancel, and a click on Cancel ends the wait with the save
// refused, saying so; the windows stay the user's.
#include "FileContents.h"
#include "InteractionFixture.h"
#include "WaitGuard.h"
#include "WindowWaits.h"
#include "WorkerProcess.h"

#include "common/LockWaitDialog.h"
#include "storage/LockWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sqlite3.h>

#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// args: the file, and a FIFO to say 'W' into once it holds the engine's
// write lock of the file, which it then keeps until it is ended.
const TestWorkerRole kWriting("lock wait dialog: another program writing", [](const QStringList& args) {
    sqlite3* db = nullptr;
    const char state = sqlite3_open_v2(QFile::encodeName(args.value(0)).constData(), &db, SQLITE_OPEN_READWRITE,
                                       nullptr) == SQLITE_OK &&
                               sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                           ? 'W'
                           : 'F';
    const int tell = ::open(QFile::encodeName(args.value(1)).constData(), O_WRONLY | O_CLOEXEC);
    if (tell < 0 || ::write(tell, &state, 1) != 1)
        return QStringLiteral("(not told)");
    for (;;)
        ::pause();
});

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
    // Another program is writing the file, and never lets go: a fresh
    // process in a write transaction until the test ends it.
    const QString file = path("points.xyf");
    const QString writing = path("writing");
    ASSERT_EQ(::mkfifo(QFile::encodeName(writing).constData(), 0600), 0);
    const int said = ::open(QFile::encodeName(writing).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(said, 0);
    std::optional<FreshWorker> other(std::in_place, kWriting, QStringList{file, writing}, false);
    pollfd ready{said, POLLIN, 0};
    char state = 0;
    ASSERT_EQ(::poll(&ready, 1, kWaitGuardMs), 1);
    ASSERT_EQ(::read(said, &state, 1), 1);
    ::close(said);
    ASSERT_EQ(state, 'W');
    const QByteArray made = FileBytes(file);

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
    other.reset();

    EXPECT_TRUE(clicked) << "the wait never showed, or never became active";
    EXPECT_TRUE(shownText.contains(QStringLiteral("another program to let go of the file ") + QDir::toNativeSeparators(file))) << shownText.toStdString();
    EXPECT_EQ(ShownWaitDialog(), nullptr);
    EXPECT_TRUE((*messages_)->lastText().contains("the wait for another program to let go of it")) <<
        (*messages_)->lastText().toStdString();
    EXPECT_TRUE((*messages_)->lastText().contains("was cancelled")) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(FileBytes(file), made); // as File New made it
    InstallLockWaitView({});
}
