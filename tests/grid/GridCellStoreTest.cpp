// The compact cell store of the spreadsheet grid: every text comes back as
// given (short ones kept in place, long and non-ASCII ones on the heap, Null
// apart from empty), formats follow their cells through every structure
// change, and the store's own accounting of its bytes per cell.
#include "common/SpreadGridModel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(CellText, EveryTextComesBackAsGivenAndNullStaysApartFromEmpty)
{
    const QString texts[] = {
        QString(),                        // Null
        QString(QLatin1String("")),       // empty, not Null
        QStringLiteral("7"),
        QStringLiteral("12.5"),
        QStringLiteral("1234567"),        // seven characters: the most kept in place
        QStringLiteral("12345678"),       // eight: on the heap
        QStringLiteral("0.000123456789"),
        QStringLiteral("15/12/1987"),
        QString::fromUtf8("é"),           // not ASCII
        QString::fromUtf8("−3"),          // a minus sign of another script
        QString(QChar(0)) + "a",          // a NUL character
        QStringLiteral("  a b "),
        QString(5000, QLatin1Char('x')),
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.left(20).toStdString());
        CellText cell(t);
        EXPECT_EQ(cell.toString(), t);
        EXPECT_EQ(cell.toString().isNull(), t.isNull());
        EXPECT_EQ(cell.isNull(), t.isNull());
        EXPECT_EQ(cell.isEmpty(), t.isEmpty());
        EXPECT_EQ(cell.withView([](QStringView view) { return view.toString(); }), t);
        // Copies and moves keep the text; the source of a move is Null.
        CellText copy(cell);
        EXPECT_EQ(copy.toString(), t);
        CellText assigned;
        assigned = copy;
        EXPECT_EQ(assigned.toString(), t);
        CellText moved(std::move(copy));
        EXPECT_EQ(moved.toString(), t);
        EXPECT_TRUE(copy.isNull());
        moved = QStringLiteral("other");
        EXPECT_EQ(moved.toString(), "other");
        cell.clear();
        EXPECT_TRUE(cell.isNull());
    }
}

// The store against a plain table of texts and formats kept beside it,
// through a random run of writes, format changes and structure changes.
TEST(SpreadGridModel, CellsKeepTheirTextsAndFormatsThroughEveryChange)
{
    struct Plain {
        QString text;
        CellFormat format;
    };
    const int cols = 6, rows = 9;
    SpreadGridModel g;
    g.SetMaxCols(cols);
    g.SetMaxRows(rows);
    std::vector<std::vector<Plain>> plain(rows + 1, std::vector<Plain>(cols + 1));
    const QString samples[] = {QString(), QStringLiteral("3"), QStringLiteral("12.75"), QStringLiteral("a long text"),
                               QString::fromUtf8("Größe"), QString(QLatin1String(""))};
    std::mt19937 random(55);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 400; ++step) {
        const int c = 1 + pick(cols), r = 1 + pick(rows);
        switch (pick(7)) {
        case 0:
        case 1: {
            const QString& t = samples[pick(6)];
            g.SetText(c, r, t);
            plain[r][c].text = t;
            break;
        }
        case 2: {
            const int c2 = std::min(cols, c + pick(3)), r2 = std::min(rows, r + pick(4));
            const int decimals = pick(6);
            g.SetDecimals(c, r, c2, r2, decimals);
            g.SetLocked(c, r, c2, r2, decimals % 2 == 0);
            for (int y = r; y <= r2; ++y)
                for (int x = c; x <= c2; ++x) {
                    plain[y][x].format.decimals = static_cast<std::int8_t>(decimals);
                    plain[y][x].format.locked = decimals % 2 == 0;
                }
            break;
        }
        case 3: {
            const int count = 1 + pick(2);
            g.InsertRows(r, count);
            for (int y = rows; y >= r; --y)
                for (int x = 0; x <= cols; ++x)
                    plain[y][x] = y - count >= r ? plain[y - count][x] : Plain{};
            break;
        }
        case 4: {
            const int count = 1 + pick(2);
            g.DeleteRows(r, count);
            for (int y = r; y <= rows; ++y)
                for (int x = 0; x <= cols; ++x)
                    plain[y][x] = y + count <= rows ? plain[y + count][x] : Plain{};
            break;
        }
        case 5: {
            g.InsertCols(c, 1);
            for (int y = 0; y <= rows; ++y)
                for (int x = cols; x >= c; --x)
                    plain[y][x] = x - 1 >= c ? plain[y][x - 1] : Plain{};
            break;
        }
        default: {
            // Two columns exchanged whole, texts and formats.
            const int dest = 1 + pick(cols);
            if (dest == c)
                break;
            g.SwapColRange(c, c, dest);
            for (int y = 0; y <= rows; ++y)
                std::swap(plain[y][c], plain[y][dest]);
            break;
        }
        }
        for (int y = 1; y <= rows; ++y)
            for (int x = 1; x <= cols; ++x) {
                ASSERT_EQ(g.Text(x, y), plain[y][x].text) << "step " << step << " cell " << x << "," << y;
                ASSERT_EQ(g.Text(x, y).isNull(), plain[y][x].text.isNull()) << "step " << step;
                ASSERT_EQ(g.IsCellEmpty(x, y), plain[y][x].text.isEmpty()) << "step " << step;
                ASSERT_TRUE(g.Format(x, y) == plain[y][x].format) << "step " << step << " cell " << x << "," << y;
            }
    }
}

TEST(SpreadGridModel, ManyDistinctFormatsAndShownRoundingKeepTheStoredText)
{
    SpreadGridModel g;
    g.SetMaxCols(100);
    g.SetMaxRows(100);
    // A colour of its own in every cell: ten thousand formats, more than the
    // store keeps before it drops the unused, each still on its cell.
    for (int r = 1; r <= 100; ++r)
        for (int c = 1; c <= 100; ++c)
            g.SetBackColor(c, r, c, r, QColor(r, c, (r * c) % 256));
    g.SetCellType(1, 1, 100, 100, CellType::Float);
    g.SetDecimals(1, 1, 100, 100, 1);
    for (int r = 1; r <= 100; ++r)
        for (int c = 1; c <= 100; ++c) {
            const CellFormat f = g.Format(c, r);
            ASSERT_TRUE(f.hasBackColor);
            ASSERT_EQ(QColor::fromRgba(f.backColor), QColor(r, c, (r * c) % 256));
            ASSERT_EQ(f.type, CellType::Float);
            ASSERT_EQ(f.decimals, 1);
        }
    // Rounded only on display: the full text stays.
    g.SetText(3, 4, QStringLiteral("2.345678901"));
    EXPECT_EQ(g.DisplayText(3, 4), "2.3");
    EXPECT_EQ(g.Text(3, 4), "2.345678901");
}

// What a grid of the grouped editor's kind costs: a text of eight bytes and
// a format number of four per cell, with no heap string for short numbers
// and the string's own size for a long text.
TEST(SpreadGridModel, AShortNumberCellTakesTwelveBytes)
{
    const int samples = 2000, classes = 100;
    SpreadGridModel g;
    g.BeginUpdate();
    g.SetMaxRows(classes);
    g.SetMaxCols(samples);
    g.SetCellType(1, 1, samples, classes, CellType::Number);
    g.SetDecimals(1, 1, samples, classes, 0);
    for (int s = 1; s <= samples; ++s)
        for (int c = 1; c <= classes; ++c)
            g.SetNumber(s, c, (s * 7 + c * 13) % 5000);
    g.EndUpdate();
    const std::size_t cells = static_cast<std::size_t>(samples + 1) * (classes + 1);
    const std::size_t bytes = g.StoreBytes();
    EXPECT_GE(bytes, cells * 12);
    EXPECT_LT(bytes, cells * 12 + 4096); // the few distinct formats besides
    g.SetText(5, 5, QString(1000, QLatin1Char('y')));
    EXPECT_GE(g.StoreBytes(), bytes + 2000);
    g.SetText(5, 5, QString());
    EXPECT_EQ(g.StoreBytes(), bytes);
}
