// The include rules of the source folders, read from the sources:
// - a folder includes only the folders listed above it in the README's
//   layout, each line of which is one layer (folders on one line are peers
//   and include none of each other; a folder listed inside another's, as
//   src/editors/frame/ inside src/editors/, is a layer of its own);
// - every folder of src/ is in that layout;
// - inside every folder of src/ no two files include each other, directly
//   or around a circle (a header and its source count as one).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {
// Source files by path relative to src/ ("storage/Database.cpp"), with their
// text.
using Sources = std::map<QString, QString>;

// The layers of the README's layout, lowest first: each the folders of one
// line, relative to src/ and without the final slash ("editors/frame").
using Layers = std::vector<QStringList>;

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of the README's "## Layout" section that begin with src/ folders.
Layers layersOfReadme(const QString& readme)
{
    Layers layers;
    bool inLayout = false;
    static const QRegularExpression folders(QStringLiteral("^\\s+(src/\\S+/(?:,\\s*src/\\S+/)*)"));
    for (const QString& line : readme.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## ")))
            inLayout = line.trimmed() == QLatin1String("## Layout");
        const QRegularExpressionMatch match = folders.match(line);
        if (!inLayout || !match.hasMatch())
            continue;
        QStringList layer;
        for (QString folder : match.captured(1).split(QLatin1Char(','))) {
            folder = folder.trimmed();
            layer << folder.mid(4, folder.size() - 5); // without "src/" and the final "/"
        }
        layers.push_back(layer);
    }
    return layers;
}

// The layer of a folder (relative to src/) and the listed folder it falls
// under: the longest listed folder that holds it.
struct Place {
    std::size_t layer = 0;
    QString listed;
};
std::optional<Place> placeOf(const QString& folder, const Layers& layers)
{
    std::optional<Place> best;
    for (std::size_t k = 0; k < layers.size(); ++k)
        for (const QString& listed : layers[k])
            if ((folder == listed || folder.startsWith(listed + QLatin1Char('/'))) &&
                (!best || listed.size() > best->listed.size()))
                best = Place{k, listed};
    return best;
}

QString folderOf(const QString& path) { return QFileInfo(path).path(); }

// The project's own includes of a file: "folder/File.h" as written.
QStringList includesOf(const QString& text)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    for (auto it = include.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

// Every include that breaks the layers, and every folder the layout lacks,
// as "file: what".
QStringList layerFaults(const Sources& sources, const Layers& layers)
{
    QStringList faults;
    std::set<QString> unlisted;
    for (const auto& [path, text] : sources) {
        const QString folder = folderOf(path);
        const std::optional<Place> own = placeOf(folder, layers);
        if (!own) {
            unlisted.insert(folder);
            continue;
        }
        for (const QString& included : includesOf(text)) {
            const QString target = folderOf(included);
            // A header beside the file, or one that is not the project's.
            if (target == QLatin1String(".") || target == folder || !sources.count(included))
                continue;
            const std::optional<Place> other = placeOf(target, layers);
            if (!other) {
                unlisted.insert(target);
                continue;
            }
            if (other->layer > own->layer)
                faults << QStringLiteral("%1: includes %2, of src/%3/, a folder above src/%4/")
                              .arg(path, included, other->listed, own->listed);
            else if (other->layer == own->layer)
                faults << QStringLiteral("%1: includes %2, of src/%3/, a folder beside it in the layout")
                              .arg(path, included, target);
        }
    }
    for (const QString& folder : unlisted)
        faults << QStringLiteral("src/%1/: not in the README's layout").arg(folder);
    return faults;
}

// The circles among the files of folder: each as "A -> B -> ... -> A", a
// file being its header and its source together (by name without the
// extension).
QStringList circlesIn(const Sources& sources, const QString& folder)
{
    std::map<QString, std::set<QString>> includes;
    for (const auto& [path, text] : sources) {
        if (folderOf(path) != folder)
            continue;
        const QString file = QFileInfo(path).completeBaseName();
        includes[file];
        for (const QString& included : includesOf(text))
            if (folderOf(included) == folder && sources.count(included) &&
                QFileInfo(included).completeBaseName() != file)
                includes[file].insert(QFileInfo(included).completeBaseName());
    }
    // Depth first; a file met again while still on the path closes a circle.
    QStringList circles;
    std::map<QString, int> state; // 0 unseen, 1 on the path, 2 done
    QStringList path;
    std::function<void(const QString&)> visit = [&](const QString& file) {
        state[file] = 1;
        path << file;
        for (const QString& next : includes[file]) {
            if (state[next] == 1)
                circles << (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
            else if (state[next] == 0)
                visit(next);
        }
        path.removeLast();
        state[file] = 2;
    };
    for (const auto& [file, _] : includes)
        if (state[file] == 0)
            visit(file);
    return circles;
}

// The circles of every folder of the sources, each as "folder: A -> B -> A".
QStringList circlesInEveryFolder(const Sources& sources)
{
    std::set<QString> folders;
    for (const auto& [path, _] : sources)
        folders.insert(folderOf(path));
    QStringList circles;
    for (const QString& folder : folders)
        for (const QString& circle : circlesIn(sources, folder))
            circles << folder + QStringLiteral(": ") + circle;
    return circles;
}

Sources sourcesUnder(const QString& root)
{
    Sources sources;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        sources[QDir(root).relativeFilePath(path)] = readAll(path);
    }
    return sources;
}

const QString kSourceDir = QStringLiteral(TANVO_SOURCE_DIR);
} // namespace

TEST(Layering, TheCheckFindsAnIncludeUpwardsOrSidewaysAnUnlistedFolderAndACircle)
{
    const Layers layers = layersOfReadme(QStringLiteral("# T\n\n## Layout\n\n"
                                                        "    src/core/     services\n"
                                                        "    src/storage/  files kept safe\n"
                                                        "    src/editors/frame/   the frame\n"
                                                        "    src/editors/, src/tools/   windows\n\n"
                                                        "## Other\n\n    src/shell/  not a layer\n"));
    ASSERT_EQ(layers, (Layers{{"core"}, {"storage"}, {"editors/frame"}, {"editors", "tools"}}));

    const Sources sound = {
        {"core/A.h", ""},
        {"storage/B.h", "#include \"core/A.h\"\n#include <vector>\n"},
        {"storage/B.cpp", "#include \"storage/B.h\"\n#include \"storage/C.h\"\n"},
        {"storage/C.h", "#include \"core/A.h\"\n"},
        {"editors/frame/F.h", "#include \"storage/B.h\"\n"},
        {"editors/lf/L.cpp", "#include \"editors/frame/F.h\"\n#include \"L.h\"\n"},
        {"tools/manipulation/T.cpp", "#include \"storage/C.h\"\n#include \"ui_T.h\"\n"},
    };
    EXPECT_EQ(layerFaults(sound, layers), QStringList());
    EXPECT_EQ(circlesInEveryFolder(sound), QStringList());

    Sources faulty = sound;
    faulty["core/A.cpp"] = "#include \"core/A.h\"\n#include \"storage/C.h\"\n";
    faulty["editors/lf/L.h"] = "#include \"tools/manipulation/T.h\"\n";
    faulty["tools/manipulation/T.h"] = "";
    faulty["shell/S.cpp"] = "#include \"core/A.h\"\n";
    faulty["storage/C.cpp"] = "#include \"storage/C.h\"\n#include \"storage/B.h\"\n";
    // Around three files of a folder inside another, a header and a source
    // each; files of the same names in two folders make no circle.
    faulty["editors/lf/L.h"] += "#include \"editors/lf/M.h\"\n";
    faulty["editors/lf/M.h"] = "";
    faulty["editors/lf/M.cpp"] = "#include \"editors/lf/M.h\"\n#include \"editors/lf/N.h\"\n";
    faulty["editors/lf/N.h"] = "#include \"editors/lf/L.h\"\n";
    faulty["tools/manipulation/T.h"] = "#include \"tools/manipulation/U.h\"\n";
    faulty["tools/manipulation/U.h"] = "";
    faulty["tools/merge/U.h"] = "#include \"tools/merge/T.h\"\n";
    faulty["tools/merge/T.h"] = "";
    EXPECT_EQ(layerFaults(faulty, layers),
              QStringList({"core/A.cpp: includes storage/C.h, of src/storage/, a folder above src/core/",
                           "editors/lf/L.h: includes tools/manipulation/T.h, of src/tools/manipulation/, a folder "
                           "beside it in the layout",
                           "src/shell/: not in the README's layout"}));
    EXPECT_EQ(circlesInEveryFolder(faulty), QStringList({"editors/lf: L -> M -> N -> L", "storage: B -> C -> B"}));
}

TEST(Layering, EveryFolderIncludesOnlyTheFoldersBelowItInTheReadmeLayout)
{
    const Layers layers = layersOfReadme(readAll(kSourceDir + QStringLiteral("/README.md")));
    ASSERT_GE(layers.size(), 8u) << "the README's layout lists too few folders";
    // The storage layer stands between the services and the file formats.
    const auto layerOf = [&](const char* folder) { return placeOf(QString::fromLatin1(folder), layers)->layer; };
    ASSERT_TRUE(placeOf(QStringLiteral("storage"), layers) && placeOf(QStringLiteral("datafiles"), layers) &&
                placeOf(QStringLiteral("core"), layers));
    EXPECT_LT(layerOf("core"), layerOf("storage"));
    EXPECT_LT(layerOf("storage"), layerOf("datafiles"));

    const Sources sources = sourcesUnder(kSourceDir + QStringLiteral("/src"));
    ASSERT_GT(sources.size(), 100u);
    const QStringList faults = layerFaults(sources, layers);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(Layering, NoTwoFilesOfAFolderIncludeEachOtherAroundACircle)
{
    const Sources sources = sourcesUnder(kSourceDir + QStringLiteral("/src"));
    ASSERT_GT(sources.count(QStringLiteral("storage/Database.cpp")), 0u);
    const QStringList circles = circlesInEveryFolder(sources);
    EXPECT_TRUE(circles.isEmpty()) << circles.join(QLatin1Char('\n')).toStdString();
}
