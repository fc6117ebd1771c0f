#pragma once
// Runs a bounded growth fit off the user-interface thread: the fit's
// iteration count moves the progress bar (0 to 1000) through queued calls,
// and the outcome is handed to `done` on the user-interface thread. The
// returned watcher belongs to `owner`; wait on it before the owner goes.
// `cancel` is the flag that stops the fit (null when it cannot be stopped).
#include "core/LongTaskPool.h"
#include "core/MessageService.h"
#include "numerics/MarquardtFit.h"

#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

template <class Outcome>
QFutureWatcher<Outcome>* StartBackgroundFit(QObject* owner, QProgressBar* bar,
                                            std::function<Outcome(const std::function<void(int)>&)> fit,
                                            std::function<void(QFutureWatcher<Outcome>*)> done,
                                            std::shared_ptr<const std::atomic<bool>> cancel = nullptr)
{
    bar->setValue(0);
    QPointer<QProgressBar> target = bar;
    auto* watcher = new QFutureWatcher<Outcome>(owner);
    QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, owner, [watcher, done] {
        done(watcher);
        watcher->deleteLater();
    });
    watcher->setFuture(RunLongTask(cancel, [fit = std::move(fit), target, cancel] {
        return fit([target, &cancel](int iteration) {
            QMetaObject::invokeMethod(
                target.data(),
                [target, iteration] {
                    if (target)
                        target->setValue(iteration);
                },
                Qt::QueuedConnection);
            WaitWhileLongTasksHeld(cancel.get());
        });
    }));
    return watcher;
}

// The message of a failed fit and the remark that says the results shown are older.
inline QString ReportFitFailure()
{
    ShowMessage(QString::fromLatin1(kMarquardtErrorText), MsgButtons::OK, MsgIcon::Exclamation,
                QString::fromLatin1(kMarquardtErrorTitle));
    return QStringLiteral("The fit failed (") + QString::fromLatin1(kMarquardtErrorText) +
           QStringLiteral("); the results shown are those of the last successful run.");
}

// What the window says when the fit stopped short of its convergence
// criterion: the remark, and the warning, which the report repeats as its
// note.
struct StoppedShortTexts {
    QString remark, warning;
};

// Shows the warning when the fit stopped short of its convergence criterion,
// at the iteration cap (note left empty) or at its damping limit
// (kNoteDampingLimit), and returns both texts.
inline StoppedShortTexts ReportFitStoppedShort(const QString& note, const QString& consequence)
{
    StoppedShortTexts t;
    t.remark = note.isEmpty()
                   ? QStringLiteral("NOTE: The fit stopped after 1000 iterations without meeting its convergence "
                                    "criterion.")
                   : note;
    t.warning = t.remark.mid(t.remark.startsWith(QLatin1String("NOTE: ")) ? 6 : 0) + QStringLiteral(" ") + consequence;
    ShowMessage(t.warning, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("None Convergence..."));
    return t;
}
