#pragma once
// What the sample-manipulation tool windows share: their boxes and "..."
// dialogs, the source check, the busy state during work (hourglass, buttons
// disabled, no event pumping) and the end of a tool (the file written all or
// nothing, the completion message, the window closed). A failed write is
// reported and leaves the window open with its inputs.
#include "tools/manipulation/SampleTools.h"

#include <QString>
#include <QWidget>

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

    QLineEdit* makeBox(const QString& name, bool readOnly = false);
    QPushButton* makeButton(const QString& name, const QString& caption);
    // Adds "label  box  [button]" as a row of a grid layout.
    static void addRow(QGridLayout* layout, int row, const QString& label, QLineEdit* box,
                       QPushButton* button = nullptr);

    // The open dialog of a grouped length-frequency file; the chosen path
    // replaces the box's text. False when cancelled.
    bool chooseSource(QLineEdit* box, const QString& title = QStringLiteral("Open..."),
                      const QString& filter = QString());
    // The save dialog of the destination; false when cancelled.
    bool chooseDestination(QLineEdit* box);

    // "Source file cannot be located. Please check the input." when no file is there.
    static bool checkSourceExists(const QString& path);

    // Writes the file; on success shows the completion message and closes
    // the window, otherwise reports why and leaves the window open.
    bool finishWithFile(const QString& destination, const LFQData& data, bool datesOnly, const QString& doneText,
                        const QString& doneTitle);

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
};
