// The stamp a window keeps of the file its results came from: stale after
// any change of the stored bytes, also one that keeps the size and the
// modification time, and current after a save of the same content.
#include "TestEnvironment.h"

#include "datafiles/FileStamp.h"
#include "datafiles/TemplateFileSave.h"

#include <QDateTime>
#include <QFile>

#include <functional>

using FileStampTest = TempDirTest;

namespace {
bool write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

TEST_F(FileStampTest, AStampIsCurrentExactlyWhileTheFileHoldsTheSameBytes)
{
    const QByteArray original("points 1 2 3 4");
    struct Case {
        const char* name;
        std::function<void(const QString&)> change;
        bool current;
    };
    const Case cases[] = {
        {"untouched", [](const QString&) {}, true},
        {"rewritten with the same bytes", [&](const QString& f) { write(f, original); }, true},
        {"replaced by a copy of the same bytes",
         [&](const QString& f) {
             write(f + ".new", original);
             CopyFileReplacing(f + ".new", f);
         },
         true},
        {"one byte changed, same size and modification time",
         [](const QString& f) {
             QFile file(f);
             const QDateTime modified = QFileInfo(f).lastModified();
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(7);
             file.write("9");
             file.setFileTime(modified, QFileDevice::FileModificationTime);
         },
         false},
        {"grown", [&](const QString& f) { write(f, original + " 5"); }, false},
        {"emptied", [](const QString& f) { write(f, QByteArray()); }, false},
        {"removed", [](const QString& f) { QFile::remove(f); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("data%1.xyf").arg(++n));
        ASSERT_TRUE(write(file, original));
        const FileStamp stamp(file);
        EXPECT_EQ(stamp.path(), file);
        ASSERT_TRUE(stamp.isCurrent());
        c.change(file);
        EXPECT_EQ(stamp.isCurrent(), c.current);
    }

    // A file that could not be read, and no file at all, are never current.
    EXPECT_FALSE(FileStamp(path(QStringLiteral("missing.xyf"))).isCurrent());
    EXPECT_FALSE(FileStamp().isCurrent());
}
