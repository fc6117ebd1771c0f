#pragma once
// What the sample-manipulation tool windows share: their boxes and "..."
// dialogs, the source check, the busy state during work (hourglass, buttons
// disabled, no event pumping) and the end of a tool (the file written all or
// nothing, the completion message, the window closed). A failed write is
// reported and leaves the window open with its inputs.
#include "storage/FileStamp.h"
#include "tools/manipulation/SampleTools.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;

class ToolWindow : public QWidget {
    Q_OBJECT
public:
    ToolWindow(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    // Closes the window, with the frame the main window put around it.
    void closeTool();

    // A path box of the file the window loaded last; empty when none.
    const QString& loadedPath() const { return loadedPath_; }

protected:
    // The active-file path when it names a grouped length-frequency file, else empty.
    static QString ActiveLFQPath();
    // Puts the active file's path into a source box as it is (Merge and
    // Correct take any type); without an active file the box stays empty
    // and says "No Active File" as its placeholder, not as a path.
    static void ShowActiveFilePath(QLineEdit* box);

    QLineEdit* makeBox(const QString& name, bool readOnly = false);
    QPushButton* makeButton(const QString& name, const QString& caption);
    // The window's button array "<prefix>_<i>", each click calling handler(i).
    template <std::size_t N>
    void makeButtons(std::array<QPushButton*, N>& buttons, const QString& prefix, const char* const (&captions)[N],
                     const std::function<void(int)>& handler)
    {
        for (std::size_t i = 0; i < N; ++i)
            buttons[i] = makeButtonCalling(QStringLiteral("%1_%2").arg(prefix).arg(i), QString::fromLatin1(captions[i]),
                                           handler, static_cast<int>(i));
    }
    // The window's box array "<prefix>_<i>"; the boxes in readOnly only show.
    template <std::size_t N>
    void makeBoxes(std::array<QLineEdit*, N>& boxes, const QString& prefix, std::initializer_list<int> readOnly = {})
    {
        for (std::size_t i = 0; i < N; ++i)
            boxes[i] = makeBox(QStringLiteral("%1_%2").arg(prefix).arg(i),
                               std::find(readOnly.begin(), readOnly.end(), static_cast<int>(i)) != readOnly.end());
    }
    // The buttons right-aligned in a row at the foot of the layout.
    static void addButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons);
    // Reads a source (ReadToolSource), its stamp taken first with the
    // content, once what lies beside the file is settled (StampForRead): a
    // file the tool then writes from that source rests on what was read
    // (ReadBasis.h), and is refused once the source holds anything else.
    // Empty after the reader's message when it cannot be read.
    std::optional<LFQData> readSource(const QString& path);
    // The stamp of the last read of the file at path by readSource; of no
    // file when none was read.
    FileStamp sourceRead(const QString& path) const;
    // The files at paths as last read by readSource: what a result computed
    // from them rests on.
    ComputedFrom sourcesRead(std::initializer_list<QString> paths) const;
    // For a tool that works on the copy of its source whose samples it
    // listed (Pool, Raise), before it works: true when the file at path
    // still holds what was read, or when it has changed since (another
    // program's commit; a write over it refused for that) and, read again,
    // has the samples listed (as many, with the same dates): held is then
    // that new copy, which the write rests on. False when the file cannot be
    // read (the reader has said why), or holds other samples now: relist(path)
    // then lists them as the file holds them, and the user is told to choose
    // again. (path is a copy: the window's own loadedPath_ is cleared by the
    // relist.)
    bool sourceStillListed(QString path, std::optional<LFQData>& held,
                           const std::function<void(const QString&)>& relist);
    // Reads a source into the window: its path into pathBox, species and
    // other identifier into their boxes (cleared first). Empty after the
    // reader's message when the file cannot be read.
    std::optional<LFQData> loadSource(const QString& path, QLineEdit* pathBox, QLineEdit* species, QLineEdit* other);
    // Adds "label  box  [button]" as a row of a grid layout.
    static void addRow(QGridLayout* layout, int row, const QString& label, QLineEdit* box,
                       QPushButton* button = nullptr);
    // Where the source-file row stands against the "File Parameters" box.
    enum class SourceRow { InBox, AboveBox };
    // The "Source file:" row with its open button and the "File Parameters"
    // box with the species name and other file identifier, added to layout.
    void addSourceRows(QBoxLayout* layout, SourceRow where, QLineEdit* path, QPushButton* open, QLineEdit* species,
                       QLineEdit* other);

    // A path typed into the source box is loaded as "..." loads it, by
    // load(path), on Return or when the box is left; a path that names no
    // readable file is refused by the reader, which names it. A text is
    // loaded once (leaving the box after Return, or a message taking the
    // focus, loads it no second time); an empty box loads nothing.
    void loadTypedSource(QLineEdit* box, const std::function<void(const QString&)>& load);
    // The window opens with the focus in its source box (the one given to
    // setDestinationBox or loadTypedSource), the path filled in selected:
    // a path typed replaces it instead of being added to its end.
    void showEvent(QShowEvent* event) override;

    // The open dialog of a grouped length-frequency file; the chosen path
    // replaces the box's text. False when cancelled.
    bool chooseSource(QLineEdit* box, const QString& title = QStringLiteral("Open..."),
                      const QString& filter = QString());
    // The window's destination box, and the source box beside whose file a
    // destination typed without a folder is written; typeExtension, when
    // given, is the extension every destination takes (WithTypeExtension).
    void setDestinationBox(QLineEdit* destination, QLineEdit* source, const QString& typeExtension = QString());
    // The file the destination box names (DestinationPath): what the tool
    // checks, writes and reports. Empty when the box is.
    QString destinationPath() const;
    // Tells the user, and returns true, when the destination box names no
    // file a write could go into (a folder at the name: TargetOfWrite), in
    // the words of a refused write of the tool (tellWriteFailure). Every
    // tool asks this before it asks anything (a processing time, "will be
    // created") or does its work.
    bool refuseDestination() const;
    // The save dialog of the destination; the chosen path replaces the box's
    // text. False when cancelled.
    bool chooseDestination();

    // "Source file cannot be located. Please check the input." when no file
    // is there; one behind a folder that may not be entered is left to the
    // read, which says so.
    static bool checkSourceExists(const QString& path);
    // Reads the source while the window is busy; empty after the reader's
    // message when it cannot be read.
    std::optional<LFQData> readSourceBusy(const QString& path);

    // Writes the file at destinationPath(), after asking before a typed
    // destination replaces an existing file (the save dialog has asked about
    // the file it returned); on success shows the completion message and
    // closes the window, otherwise reports why (unless the user declined)
    // and leaves the window open with its inputs. data are computed from
    // sources (sourcesRead, and any other file the tool read): the file is
    // written only while every one of them, the destination among them when
    // it is a source, holds what was read, checked under the engine's write
    // lock on the destination; otherwise nothing is written, and the user
    // told so.
    // A file of more records than kMaxLFQRecords (or none at all) is refused
    // there, as are frequencies the readers do not take.
    // A tool that passes frequencies of its source through untouched writes
    // them as given (FrequencyPrecision::AsGiven), rounding those it computes
    // itself, so that a number read keeps every digit.
    // notCarried (ToolOutcome) is what the new file lacks of the source's
    // sample headers: a destination that is the source itself is replaced
    // only after a question that says so (MayReplaceFileLosing), asked
    // whoever asked before; another file keeps nothing of its own anyway.
    bool finishWithFile(const LFQData& data, const ComputedFrom& sources, const QString& doneText,
                        const QString& doneTitle, FrequencyPrecision precision = FrequencyPrecision::Single,
                        const QString& notCarried = QString());
    // Tells the user, and returns true, when the new file at
    // destinationPath() of records records (samples times classes) would be
    // larger than a length-frequency file may be (RefuseTooManyLFQRecords).
    // A tool whose result may outgrow its sources asks this before building
    // the result, which could otherwise not fit in memory.
    bool refuseTooManyRecords(double records) const;
    // Tells why a write of the tool into file failed: nothing when the user
    // declined it; a file changed since it was read by that refusal as it
    // stands, after outOfDate (what the window shows of it). Else the reason
    // and then what was left (left, a clause: "the file was left as it
    // was"): a refusal that names the file, as the storage layer's do, with
    // left joined to the sentence that names it ("The file F cannot be
    // written: the disk that holds the folder D is full; the file was left
    // as it was."); any other as "<what> could not be written. <reason>
    // <Left>."
    static void tellWriteFailure(const QString& file, const QString& what, const QString& error, const QString& left,
                                 const std::function<void()>& outOfDate = {});

    // Hourglass and disabled buttons for the lifetime of the object.
    class Busy {
    public:
        explicit Busy(QWidget* window);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        std::vector<QWidget*> disabled_;
    };

    QString loadedPath_;

private:
    // The path loadSource read last, or failed to read.
    QString triedPath_;
    // What each source read held as it was read (a write over it rests on it).
    std::vector<FileStamp> sourcesRead_;
    QLineEdit* destinationBox_ = nullptr;
    QLineEdit* sourceBox_ = nullptr;
    QLineEdit* openingBox_ = nullptr; // the source box, in focus when the window opens
    bool opened_ = false;
    QString typeExtension_;

    QPushButton* makeButtonCalling(const QString& name, const QString& caption, const std::function<void(int)>& handler,
                                   int index);
};
