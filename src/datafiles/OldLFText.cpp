/*
 * Turns the text of an old length-frequency file into a header, dates and a matrix of frequencies,
 * or into a reason for refusal. The text is first cut into a flat list of items that remember
 * their line, and a reader hands these out in order: five for the header, then a head and its n
 * frequencies for each sample. Line breaks mean nothing after the cut, so the count in a head
 * decides where the next sample starts. ReadOldLFFile limits the bytes and then uses the same
 * parser.
 */
#include "datafiles/OldLFText.h"

#include "core/MessageService.h"

#include "datafiles/FileHelpers.h"
#include "datafiles/LengthClasses.h"
#include "storage/EngineConnections.h"
#include "storage/FileLocks.h"


#include <cmath>
#include <limits>

#include <fcntl.h>

namespace {
struct Item {
    QString text;
    // Counted from 1, for the error messages.
    int line = 0;
};

std::vector<Item> splitItems(const QString& text)
{
    std::vector<Item> items;
    QString body = text;
    // The pairs go first: replacing single carriage returns before them would turn each DOS line
    // end into two breaks and put the line numbers out.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        const QString& line = lines[l];
        // A blank line yields no item at all, not an empty one, but it still counts in the line
        // numbers.
        if (line.trimmed().isEmpty())
            continue;
        int i = 0;
        const int n = static_cast<int>(line.size());
        while (i <= n) {
            while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
                ++i;
            QString value;
            // Commas inside quotes belong to the item, and its blanks are kept: "a, b",12 gives a,
            // b and then 12. Without a closing quote the item takes the rest of its line.
            if (i < n && line[i] == QLatin1Char('"')) {
                const int close = static_cast<int>(line.indexOf(QLatin1Char('"'), i + 1));
                const int end = close < 0 ? n : close;
                value = line.mid(i + 1, end - i - 1);
                i = close < 0 ? n : close + 1;
                // Anything between the closing quote and the next comma is dropped.
                const int comma = static_cast<int>(line.indexOf(QLatin1Char(','), i));
                i = comma < 0 ? n : comma;
            } else {
                const int comma = static_cast<int>(line.indexOf(QLatin1Char(','), i));
                const int end = comma < 0 ? n : comma;
                value = line.mid(i, end - i).trimmed();
                i = end;
            }
            items.push_back({value, l + 1});
            if (i >= n)
                break;
            // Two commas in a row leave an empty item between them: the line a,, gives a and two
            // empty items, the second of them from the check below.
            ++i; // past the comma
            if (i == n) {
                items.push_back({QString(), l + 1}); // a comma at the end of a line leaves an empty item
                break;
            }
        }
    }
    return items;
}

bool toFloat(const QString& text, float& out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(v);
    return true;
}

// Unlike toFloat this overwrites out on failure too, with the 0 that QString::toInt returns.
bool toInt(const QString& text, std::int32_t& out)
{
    bool ok = false;
    out = text.trimmed().toInt(&ok);
    return ok;
}

// Hands out the items one at a time. The list does not change after construction, so the pointers
// from take stay valid as long as the reader lives.
class Reader {
public:
    explicit Reader(std::vector<Item> items) : items_(std::move(items)) {}
    bool atEnd() const { return next_ >= items_.size(); }
    // At the end this returns null without advancing, so further calls are harmless and return
    // null again.
    const Item* take() { return atEnd() ? nullptr : &items_[next_++]; }
    // Once all items are taken this is the line of the last one; 0 for a text without items, for
    // which fail leaves out the line number.
    int lastLine() const { return items_.empty() ? 0 : items_[std::min(next_, items_.size() - 1)].line; }

private:
    std::vector<Item> items_;
    std::size_t next_ = 0;
};
} // namespace

std::optional<OldLFData> ParseOldLFText(const QString& text, QString* error, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    auto fail = [error](int line, const QString& reason) -> std::optional<OldLFData> {
        if (error)
            *error = line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(reason) : reason;
        return std::nullopt;
    };
    // Within a sample the message names the sample too, so that the user
    // finds it in a file of many.
    auto failInSample = [error](int line, int sample, const QString& reason) -> std::optional<OldLFData> {
        if (error)
            *error = QStringLiteral("Sample %1, line %2: %3").arg(sample).arg(line).arg(reason);
        return std::nullopt;
    };
    Reader reader(splitItems(text));
    OldLFData data;
    LFQHeader& h = data.header;

    const Item* species = reader.take();
    const Item* other = reader.take();
    const Item* unit = reader.take();
    const Item* count = reader.take();
    const Item* layout = reader.take();
    // Checking the fifth item covers the four before it: when one of them is null, every later
    // take is null as well.
    if (!layout)
        return fail(reader.lastLine(), QStringLiteral("the file ends inside its header"));
    h.SpeciesName = species->text;
    h.OtherID = other->text;
    // The first letter alone decides, in either case; an empty unit counts as inches.
    const QChar u = unit->text.isEmpty() ? QChar() : unit->text.at(0).toUpper();
    h.Unit = u == QLatin1Char('C') ? QStringLiteral("cm") : u == QLatin1Char('M') ? QStringLiteral("mm") : QStringLiteral("in");

    if (!toInt(count->text, h.NumSamples) || h.NumSamples < 1)
        return fail(count->line, QStringLiteral("the number of samples is not a positive whole number"));

    const QString blank = QStringLiteral(" \t");
    float interval = 0, smallest = 0, largest = 0;
    if (!toFloat(GetToken(layout->text, blank, 1), interval) || !toFloat(GetToken(layout->text, blank, 2), smallest) ||
        !toFloat(GetToken(layout->text, blank, 3), largest))
        return fail(layout->line, QStringLiteral("the class layout needs three numbers"));
    // Equal smallest and largest midlengths are allowed and give one class, so NumClasses is at
    // least 1 from here on.
    if (!(interval > 0) || largest < smallest)
        return fail(layout->line, QStringLiteral("the class layout is not usable"));
    // Midlengths 10.25 to 14.75 in steps of 0.5 give 4.5 / 0.5 + 1 = 10 classes. The rounding
    // below absorbs small errors of the float division.
    const float classes = (largest - smallest) / interval + 1.0f;
    // A quotient that overflowed to infinity fails this test too, so it never reaches the
    // conversion to an integer.
    if (!(classes < static_cast<float>(kMaxOldLFClasses)))
        return fail(layout->line, QStringLiteral("too many length classes"));
    h.NumClasses = static_cast<std::int32_t>(std::nearbyint(classes));
    h.ClassInterval = interval;
    h.SmallestML = smallest;
    h.LargestML = largest;

    // The matrix grows with the samples actually read: the announced count
    // is only compared at the end, never used to size anything.
    std::vector<double> cells;
    int k = 0;
    while (!reader.atEnd()) {
        const Item* head = reader.take();
        ++k;
        if (k > h.NumSamples)
            return fail(head->line, QStringLiteral("more samples than the %1 announced").arg(h.NumSamples));
        // Tested before the matrix grows. With 100 classes, 2500 samples just fit and the head of
        // sample 2501 is refused.
        if (static_cast<std::int64_t>(k) * h.NumClasses > kMaxOldLFCells) {
            if (tooLarge)
                *tooLarge = true;
            return fail(head->line, QStringLiteral("more than %1 frequencies (samples times classes)")
                                        .arg(MessageCount(kMaxOldLFCells)));
        }
        // Appends one row of zeros for this sample. Rows lie one after another, so those already
        // filled keep their places, and classes the sample does not list stay 0.
        cells.resize(static_cast<std::size_t>(k) * static_cast<std::size_t>(h.NumClasses), 0.0);
        std::int32_t n = 0, month = 0, day = 0, year = 0;
        float first = 0;
        // The head has the month before the day, while IsValidDate takes the day first and dates
        // are stored as year, month, day.
        if (!toInt(GetToken(head->text, blank, 1), n) || !toFloat(GetToken(head->text, blank, 2), first) ||
            !toInt(GetToken(head->text, blank, 3), month) || !toInt(GetToken(head->text, blank, 4), day) ||
            !toInt(GetToken(head->text, blank, 5), year))
            return failInSample(head->line, k, QStringLiteral("a sample line needs five numbers"));
        if (n < 0)
            return failInSample(head->line, k, QStringLiteral("a negative number of frequencies"));
        // Two-digit years are of the 1900s; four-digit years stay as written.
        if (year >= 0 && year < 100)
            year += 1900;
        // A date the calendar lacks (month 13, 31 February, 0/0) would be
        // stored as no date at all, and the grouped file could then not be
        // saved by its editor: refused here, with its line. The test is the
        // one the sample-header dialog and the editor apply (a four-digit year).
        if (!IsValidDate(QString::number(day), QString::number(month), QString::number(year)))
            return failInSample(head->line, k, QStringLiteral("the date %1/%2/%3 (day/month/year) does not exist")
                                                   .arg(day)
                                                   .arg(month)
                                                   .arg(year));
        data.dates.push_back({year, month, day});
        // The class number of the first frequency, from 1: with classes of 0.5 from 10.25, a first
        // midlength of 11.25 gives 1 / 0.5 + 1 = 3.
        const float startClass = (first - smallest) / interval + 1.0f;
        if (!(std::fabs(startClass) < 32767.0f))
            return failInSample(head->line, k, QStringLiteral("the first midlength lies outside the classes"));
        const int start = static_cast<int>(std::nearbyint(startClass));
        // This keeps the cell index below inside the sample's row. From class 3 of 10, 8
        // frequencies end at class 10 and fit, 9 do not. The sum is taken in 64 bits because n can
        // be as large as a 32-bit number allows. A sample of no frequencies writes no cell, so its
        // start is not checked.
        if (n > 0 && (start < 1 || static_cast<std::int64_t>(start) + n - 1 > h.NumClasses))
            return failInSample(head->line, k, QStringLiteral("the sample's classes lie outside %1 to %2")
                                        .arg(static_cast<double>(smallest))
                                        .arg(static_cast<double>(largest)));
        for (int j = 1; j <= n; ++j) {
            const Item* item = reader.take();
            if (!item)
                return failInSample(reader.lastLine(), k, QStringLiteral("the file ends inside the sample, after %1 of its %2 frequencies").arg(j - 1).arg(n));
            float f = 0;
            // An empty item stands for a frequency of 0; other text has to be a number.
            if (!item->text.isEmpty() && !toFloat(item->text, f))
                return failInSample(item->line, k, QStringLiteral("frequency %1, '%2', is not a number").arg(j).arg(item->text));
            // Sample, class and j count from 1 but cells from 0, hence k - 1 and the 2 taken off:
            // sample 2 of 10 classes, starting at class 3, puts its first frequency in cell 10 + 2
            // = 12.
            cells[static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(h.NumClasses) +
                  static_cast<std::size_t>(start + j - 2)] = f;
        }
    }
    // Only too few samples can be left to find here, as the loop refuses the first one too many.
    if (k < h.NumSamples)
        return fail(reader.lastLine(), QStringLiteral("the file ends after %1 of the %2 samples announced").arg(k).arg(h.NumSamples));
    // From here k equals NumSamples, so the matrix has one row for each announced sample and each
    // stored date.
    data.frequencies.resize(1, k, 1, h.NumClasses, 0.0);
    for (int s = 1; s <= k; ++s)
        for (int c = 1; c <= h.NumClasses; ++c)
            data.frequencies(s, c) =
                cells[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(h.NumClasses) + static_cast<std::size_t>(c - 1)];
    return data;
}

bool IsDatabaseFile(const QString& path)
{
    // Every SQLite 3 database starts with this 16-byte header string. Read
    // as every data file is read, never waiting on what lies under the name
    // and dropping no lock of a connection to it.
    static const QByteArray kSQLiteHeader("SQLite format 3\0", 16);
    // The length of 16 given above keeps the closing zero byte in the comparison, so a text that
    // merely begins with the same words does not match.
    return FirstBytesOf(path, 16, Links::Followed) == kSQLiteHeader;
}

std::optional<OldLFData> ReadOldLFFile(const QString& path, QString* error, bool* tooLarge)
{
    // Cleared here as well as in the parser, because the early returns below never get that far.
    if (tooLarge)
        *tooLarge = false;
    const PlainFile file(path, O_RDONLY, Links::Followed);
    if (!file.isOpen()) {
        if (error)
            *error = QStringLiteral("Cannot read %1").arg(path);
        return std::nullopt;
    }
    // Read at most one byte beyond the limit, whatever the file claims.
    const QByteArray bytes = file.bytesAt(0, kMaxOldLFFileBytes + 1);
    // A file of exactly 8388608 bytes is still read; the one extra byte asked for shows that there
    // is more.
    if (bytes.size() > kMaxOldLFFileBytes) {
        if (tooLarge)
            *tooLarge = true;
        if (error)
            *error = QStringLiteral("%1 is larger than any old length-frequency file.").arg(path);
        return std::nullopt;
    }
    // Old files are in the DOS code page; Latin-1 keeps every byte.
    return ParseOldLFText(QString::fromLatin1(bytes), error, tooLarge);
}
