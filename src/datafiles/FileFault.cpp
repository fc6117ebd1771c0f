/*
 * Turns errors met while reading a file into the sentence shown to the user, and words the faults
 * found in a file's content. The fault functions return a clause in lower case without a full
 * stop, so that it can follow "cannot be read:" in FileRefusalMessage or become a sentence of its
 * own through FaultSentence. A FileFault carries both forms, the sentence as its DatabaseError
 * message and the clause as its cause. RefusalOfRead chooses the text for an error, while
 * FileAtFault tells whether the file itself is to blame; both test the error's type before its
 * kind.
 */
#include "datafiles/FileFault.h"

#include "datafiles/LengthClasses.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>

QString FileRefusalMessage(const QString& path, const QString& cause)
{
    // Both values go into one arg call: chained calls would take a "%2" inside the path for a
    // place marker.
    return QStringLiteral("The file %1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), cause);
}

namespace {
// The system's own words for its error number ("Input/output error").
QString systemWords(int error)
{
    char buffer[256] = {};
    // This form of strerror_r returns a pointer to the text, which may lie outside buffer, so the
    // returned pointer is read and not buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}
} // namespace

QString RefusalOfRead(const QString& path, const DatabaseError& error)
{
    using Kind = DatabaseError::Kind;
    // The type comes first because a FileFault is built from its sentence alone and gives no kind
    // to switch on. Its cause is used, not its message, which would put a capital and a second
    // full stop after the colon.
    if (const auto* fault = dynamic_cast<const FileFault*>(&error))
        return FileRefusalMessage(path, fault->cause());
    // A journal beside the file or another program writing it: the message
    // names it and what to do.
    if (dynamic_cast<const ForeignJournalError*>(&error))
        return error.message();
    switch (error.kind()) {
    case Kind::Missing: return error.message();
    case Kind::ClosedFolder: {
        // An error of this kind may come without the type that carries the folder; the file's own
        // parent folder is then named.
        const auto* closed = dynamic_cast<const ClosedFolderError*>(&error);
        return FileRefusalMessage(path, ClosedFolderFault(closed ? closed->folder() : QFileInfo(path).path()));
    }
    case Kind::NotReadable: return FileRefusalMessage(path, NotAllowedFault());
    case Kind::InputOutput:
        // The disk and folder as the storage layer named them (a read the
        // disk failed); else the system's words, the engine's where the
        // system gave no reason.
        if (!error.cause().isEmpty())
            return FileRefusalMessage(path, error.cause());
        return FileRefusalMessage(path, error.systemErrno() != 0
                                            ? systemWords(error.systemErrno())
                                            : QString::fromUtf8(sqlite3_errstr(error.engineCode())));
    case Kind::NoMemory: return FileRefusalMessage(path, systemWords(ENOMEM));
    case Kind::NoDescriptors: return FileRefusalMessage(path, systemWords(error.systemErrno()));
    case Kind::Busy:
        return JournalBesideMessage(path, JournalBeside(JournalBeside::State::Busy, QString()), QStringLiteral("read"));
    case Kind::WriteProtected:
    case Kind::DiskFull:
    case Kind::OtherName:
        // The storage layer named the folder, the index or the names.
        if (!error.cause().isEmpty())
            return FileRefusalMessage(path, error.cause());
        return error.kind() == Kind::DiskFull ? FileRefusalMessage(path, QStringLiteral("the disk is full"))
                                              : error.message();
    // These kinds share the corrupted-file message below. With no default in the switch, a
    // compiler can warn of a kind left out.
    case Kind::NotADatabase:
    case Kind::Damaged:
    case Kind::Refused:
    case Kind::Other: break;
    }
    return CorruptedFileMessage(path);
}

bool FileAtFault(const DatabaseError& error)
{
    using Kind = DatabaseError::Kind;
    if (dynamic_cast<const FileFault*>(&error))
        return true;
    if (dynamic_cast<const ForeignJournalError*>(&error))
        return false;
    // The same four kinds that RefusalOfRead reports as a corrupted file; keep the two lists in
    // step. A kind not listed here does not count against the file.
    switch (error.kind()) {
    case Kind::NotADatabase:
    case Kind::Damaged:
    case Kind::Refused:
    case Kind::Other: return true;
    default: return false;
    }
}

QString FaultSentence(const QString& clause)
{
    // An empty clause has no first character to raise, so it stays empty.
    if (clause.isEmpty())
        return clause;
    QString sentence = clause;
    sentence[0] = sentence[0].toUpper();
    return sentence + QLatin1Char('.');
}

FileFault::FileFault(const QString& cause) : DatabaseError(FaultSentence(cause)), cause_(cause) {}

QString FaultNumber(double value)
{
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("infinity") : QStringLiteral("-infinity");
    if (std::isnan(value))
        return QStringLiteral("no number");
    // Seven significant digits: 12345678 is shown as 1.234568e+07.
    return QString::number(value, 'g', 7);
}

QString FaultNumberBeside(double value, double bound)
{
    if (!std::isfinite(value) || !std::isfinite(bound))
        return FaultNumber(value);
    // Seven digits, or as many more as tell the value from the bound it
    // passed (1.0000001e+15 beside 1e+15, where seven show both as 1e+15).
    for (int digits = 7; digits < 17; ++digits) {
        const QString shown = QString::number(value, 'g', digits);
        if (shown != QString::number(bound, 'g', digits))
            return shown;
    }
    // Seventeen digits tell any two different doubles apart, so only here can value and bound
    // still look alike, when they are equal.
    return QString::number(value, 'g', 17);
}

QString RecordPlace(long long record) { return QStringLiteral("record %1").arg(record); }
QString RecordPlace(long long record, const QString& table)
{
    return QStringLiteral("%1 of \"%2\"").arg(RecordPlace(record), table);
}
QString SamplePlace(long long sample) { return QStringLiteral("sample %1").arg(sample); }
QString HeaderPlace() { return QStringLiteral("the header"); }

QString NoRecordsFault(const QString& table)
{
    // Without a table name the file itself is the subject, as "it".
    return table.isEmpty() ? QStringLiteral("it holds no records")
                           : QStringLiteral("the table \"%1\" holds no records").arg(table);
}
QString NoHeaderRecordFault() { return QStringLiteral("it has no header record"); }
QString NotAllowedFault() { return QStringLiteral("you are not allowed to read it"); }
QString ClosedFolderFault(const QString& folder)
{
    return QStringLiteral("the folder %1 may not be opened").arg(QDir::toNativeSeparators(folder));
}

QString NoValueFault(const QString& place, const QString& field)
{
    return QStringLiteral("in %1 the field %2 holds no value").arg(place, field);
}

QString NoNumberFault(const QString& place, const QString& field)
{
    return QStringLiteral("in %1 the field %2 holds no number").arg(place, field);
}

QString FieldValueFault(const QString& place, const QString& field, double value, const QString& rule)
{
    return QStringLiteral("in %1 the field %2 holds %3, %4").arg(place, field, FaultNumber(value), rule);
}

QString OutOfRangeFault(const QString& place, const QString& field, double value, double low, double high)
{
    // The value is told apart from the bound it passed: 10.000001 against 0 to 10 would round to
    // "10" at seven digits, so it is shown with eight.
    return QStringLiteral("in %1 the field %2 holds %3, outside the range %4 to %5")
        .arg(place, field, FaultNumberBeside(value, value < low ? low : high), FaultNumber(low), FaultNumber(high));
}

namespace {
QString lengthsFault(const QString& scope, const QString& what, const QString& detail)
{
    // Joined with + because scope and detail hold finished text, in which a "%1" must stay as it
    // is.
    const QString lengths = QStringLiteral("the lengths are ") + what + QStringLiteral(" (") + detail +
                            QLatin1Char(')');
    return scope.isEmpty() ? lengths : QStringLiteral("in ") + scope + QLatin1Char(' ') + lengths;
}
} // namespace

QString LengthsNotAscendingFault(const QString& scope, const QString& item, double value, double before)
{
    return lengthsFault(scope, QStringLiteral("not ascending"),
                        QStringLiteral("%1 is %2, after %3").arg(item, FaultNumber(value), FaultNumber(before)));
}

QString LengthsUnevenFault(const QString& scope, const QString& item, double value, double expected)
{
    return lengthsFault(scope, QStringLiteral("not evenly spaced"),
                        QStringLiteral("%1 is %2, expected %3").arg(item, FaultNumber(value), FaultNumber(expected)));
}

QString DateLacksFault(const QString& place, double year, double month, double day, const QString& when)
{
    // The text of when follows the bracket directly, so it has to bring its own leading space or
    // be empty.
    return QStringLiteral("%1 is dated %2 (day/month/year)%3, a date the calendar lacks")
        .arg(place, StoredDateText(year, month, day), when);
}
