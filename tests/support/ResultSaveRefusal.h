#pragma once
// Helpers of the tests of windows that write a data file from their results:
// a change of the file the results were computed from, made behind the
// window's back, and the one message of a save refused because of it.
#include "core/MessageService.h"
#include "storage/Database.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

// Runs one statement on the file at path, as another program would change it.
inline void ChangeFileWithSql(const QString& path, const QString& sql)
{
    Database db(path);
    db.execute(sql);
}

// True when the only message shown is the refusal of a save of results
// computed from the file at changedPath: "The results are not saved. The
// file <path> has changed since the results were computed. ...", titled
// "Results Out of Date".
inline ::testing::AssertionResult OnlySaveRefusedFor(const ScriptedMessageResponder& messages,
                                                     const QString& changedPath)
{
    if (messages.messages().size() != 1)
        return ::testing::AssertionFailure() << messages.messages().size() << " messages, the last \""
                                             << messages.lastText().toStdString() << "\"";
    const MessageRecord& m = messages.messages().front();
    const QString start = QStringLiteral("The results are not saved. The file ") +
                          QDir::toNativeSeparators(changedPath) +
                          QStringLiteral(" has changed since the results were computed.");
    if (m.title != QStringLiteral("Results Out of Date") || !m.text.startsWith(start))
        return ::testing::AssertionFailure() << "\"" << m.title.toStdString() << "\": " << m.text.toStdString();
    return ::testing::AssertionSuccess();
}
