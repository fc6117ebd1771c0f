#include "common/LockWaitDialog.h"

#include "storage/LockWait.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
class LockWaitDialog final : public QDialog, public LockWaitView {
public:
    explicit LockWaitDialog(const QString& what)
    {
        setObjectName(QStringLiteral("lockWaitDialog"));
        // What is waited for may be another program or the program's own work.
        setWindowTitle(QStringLiteral("Waiting"));
        setWindowModality(Qt::ApplicationModal);
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        auto* text = new QLabel(QStringLiteral("Waiting for %1.").arg(what), this);
        text->setObjectName(QStringLiteral("lblWaitingFor"));
        text->setWordWrap(true);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        connect(cancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text);
        layout->addLayout(buttons);
        setMinimumWidth(420);
        // A wait cursor of the work that waits would say Cancel cannot be pressed.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        show();
        raise();
        activateWindow();
    }
    ~LockWaitDialog() override { QApplication::restoreOverrideCursor(); }

    bool keepWaiting() override
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return !cancelled_;
    }

protected:
    // Escape and the window's close box cancel, as Cancel does.
    void reject() override { cancelled_ = true; }

private:
    bool cancelled_ = false;
};
} // namespace

void InstallLockWaitDialog()
{
    InstallLockWaitView([](const QString& what) -> std::unique_ptr<LockWaitView> {
        return std::make_unique<LockWaitDialog>(what);
    });
}
