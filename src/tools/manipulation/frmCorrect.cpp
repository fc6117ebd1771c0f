/*
 * Builds the window that corrects length frequencies for the probability of capture, and runs the
 * correction. The probabilities come either from a probability file or from four selection
 * lengths, and optCorrect_Click enables the boxes of the chosen way only. Choosing files reads
 * nothing: correct() checks the inputs, reads the source and any probability file while the window
 * is busy, and derives one probability per class. In file mode the user is asked before values
 * above 1 lower any frequencies. The result goes to finishWithFile with the stamps of the files it
 * was computed from.
 */
#include "tools/manipulation/frmCorrect.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ProbabilitiesAboveOne.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/FilePaths.h"
#include "storage/ReadStamp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

TANVO_REGISTER_ANALYSIS_WINDOW("frmCorrect", frmCorrect)

namespace {
// Yellow marks the boxes to fill in, grey those the chosen option does not use.
const QString kYellow = QStringLiteral("background-color: rgb(255, 255, 192);");
const QString kGrey = QStringLiteral("background-color: rgb(224, 224, 224);");

// Asks before the probabilities above 1 of a probability file lower the
// frequencies of their classes; true when the user goes on (or none does).
bool MayLowerFrequencies(const LFQData& data, const std::vector<double>& probabilities, const QString& file)
{
    // The class numbers returned count from 1, as midlength and freq take them, while the
    // probabilities vector counts from 0, hence c - 1 throughout.
    const std::vector<int> lowered = ClassesLoweredByCorrection(data, probabilities);
    if (lowered.empty())
        return true;
    std::vector<ClassProbability> classes;
    for (const int c : lowered)
        classes.push_back({static_cast<float>(data.midlength(c)),
                           static_cast<float>(probabilities[static_cast<std::size_t>(c - 1)])});
    // The first frequency so lowered shows by how much.
    const int c = lowered.front();
    // Finds the first sample with fish in class c. The loop has no bound of its own, so each class
    // listed must hold a frequency above 0 in some sample.
    int s = 1;
    while (!(data.freq(s, c) > 0))
        ++s;
    const double measured = data.freq(s, c);
    // For example, 30 fish at a probability of 1.25 become 30 / 1.25 = 24.
    const double corrected = measured / probabilities[static_cast<std::size_t>(c - 1)];
    // All the values go in through one arg call, which fills the places in a single pass. In
    // chained calls a file name containing "%2" would itself be filled in.
    const QString text =
        QStringLiteral("The probability file %1 gives a probability of capture above 1 for %2. Divided by it, %3 "
                       "frequencies come out lower than measured: in sample %4, the %5 of the class of midlength %6 "
                       "become %7. %8\n\nDo you want to write the corrected file with these probabilities?")
            .arg(file, ClassesAboveOneText(classes),
                 lowered.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"), QString::number(s),
                 NumberToText(measured), SingleToText(classes.front().midlength),
                 FormatNumber(corrected, QStringLiteral("0.00")), ProbabilitiesAboveOneNature());
    return ShowMessage(text, MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Probabilities Above 1")) ==
           MsgResult::Yes;
}
} // namespace

frmCorrect::frmCorrect(QWidget* parent)
    : ToolWindow(QStringLiteral("frmCorrect"), QStringLiteral("Correct L/F for Probabilities..."), parent)
{
    makeBoxes(txtCorrect, QStringLiteral("txtCorrect"));
    const char* const captions[5] = {"...", "...", "...", "&Proceed", "&Cancel"};
    makeButtons(cmdCorrect, QStringLiteral("cmdCorrect"), captions, [this](int i) { cmdCorrect_Click(i); });
    // The source and destination are needed with both options, so their colour is set once;
    // optCorrect_Click colours the others.
    txtCorrect[0]->setStyleSheet(kYellow);
    txtCorrect[6]->setStyleSheet(kYellow);
    auto* layout = new QVBoxLayout(this);
    auto* files = new QGridLayout;
    addRow(files, 0, QStringLiteral("Correct this file: "), txtCorrect[0], cmdCorrect[kOpenSource]);
    layout->addLayout(files);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsLayout = new QGridLayout(options);
    optCorrect[0] = new QRadioButton(QStringLiteral("Using a probability file"), options);
    optCorrect[1] = new QRadioButton(QStringLiteral("Using selection parameters"), options);
    optCorrect[0]->setObjectName(QStringLiteral("optCorrect_0"));
    optCorrect[1]->setObjectName(QStringLiteral("optCorrect_1"));
    optionsLayout->addWidget(optCorrect[0], 0, 0, 1, 3);
    addRow(optionsLayout, 1, QStringLiteral("Probability file:"), txtCorrect[1], cmdCorrect[kOpenProbabilities]);
    optionsLayout->addWidget(optCorrect[1], 2, 0, 1, 3);
    auto* ogive = new QGridLayout;
    const char* labels[4] = {"L50:", "L75:", "R75:", "R50:"};
    // Fills two columns downwards: L50 above L75 on the left, R75 above R50 on the right. For i =
    // 3 the row is 1, the label goes in column 2 and the box in column 3.
    for (int i = 0; i < 4; ++i) {
        ogive->addWidget(new QLabel(QString::fromLatin1(labels[i])), i % 2, (i / 2) * 2);
        ogive->addWidget(txtCorrect[static_cast<std::size_t>(2 + i)], i % 2, (i / 2) * 2 + 1);
    }
    optionsLayout->addLayout(ogive, 3, 0, 1, 3);
    layout->addWidget(options);
    auto* destination = new QGridLayout;
    addRow(destination, 0, QStringLiteral("Save corrected file to: "), txtCorrect[6], cmdCorrect[kSave]);
    layout->addLayout(destination);
    addButtonRow(layout, {cmdCorrect[kProceed], cmdCorrect[kCancel]});
    for (int i = 0; i < 2; ++i)
        connect(optCorrect[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { optCorrect_Click(i); });

    ShowActiveFilePath(txtCorrect[0]);
    // These defaults for R75 and R50 already meet the order correct() asks for, so entering L50
    // and an L75 below 9998 is enough.
    txtCorrect[4]->setText(FormatNumber(9998, QStringLiteral("#0.00")));
    txtCorrect[5]->setText(FormatNumber(9999, QStringLiteral("#0.00")));
    optCorrect[0]->setChecked(true);
    // setChecked emits no clicked signal, so the handler is called directly to set the enabled
    // boxes and colours for the start.
    optCorrect_Click(0);
    setDestinationBox(txtCorrect[6], txtCorrect[0]);
}

void frmCorrect::optCorrect_Click(int index)
{
    if (index != 0 && index != 1)
        return;
    const bool file = index == 0;
    cmdCorrect[kOpenProbabilities]->setEnabled(file);
    txtCorrect[1]->setEnabled(file);
    txtCorrect[1]->setStyleSheet(file ? kYellow : kGrey);
    // The selection lengths are only disabled, not cleared, so they are still there when the user
    // switches back.
    for (int i = 2; i <= 5; ++i) {
        txtCorrect[static_cast<std::size_t>(i)]->setEnabled(!file);
        txtCorrect[static_cast<std::size_t>(i)]->setStyleSheet(file ? kGrey : kYellow);
    }
}

void frmCorrect::cmdCorrect_Click(int index)
{
    switch (index) {
    case kOpenSource:
        // The result is not needed: the path is in the box, and the file is first read by
        // correct().
        chooseSource(txtCorrect[0]);
        break;
    case kOpenProbabilities:
        chooseSource(txtCorrect[1], QStringLiteral("Open PRB..."),
                     QStringLiteral("Probabilities (*.prb);;All Files (*.*)"));
        break;
    case kSave:
        chooseDestination();
        break;
    case kProceed:
        correct();
        break;
    case kCancel:
        closeTool();
        break;
    default:
        break;
    }
}

void frmCorrect::correct()
{
    const bool fileMode = optCorrect[0]->isChecked();
    const QString source = txtCorrect[0]->text(), destination = destinationPath();
    // Missing input is only noted here and reported after the file checks, so a file that cannot
    // be found is named first.
    bool complete = !source.isEmpty() && !destination.isEmpty();
    double L50 = 0, L75 = 0, R75 = 0, R50 = 0;
    if (fileMode) {
        complete = complete && !txtCorrect[1]->text().isEmpty();
    } else {
        bool ok[4] = {};
        L50 = ConvertTextToDouble(txtCorrect[2]->text(), &ok[0]);
        L75 = ConvertTextToDouble(txtCorrect[3]->text(), &ok[1]);
        R75 = ConvertTextToDouble(txtCorrect[4]->text(), &ok[2]);
        R50 = ConvertTextToDouble(txtCorrect[5]->text(), &ok[3]);
        // The order is checked in single precision, so lengths that differ only beyond it count as
        // equal: 20 and 20.0000001 both become 20 and are refused. The calculation itself uses the
        // doubles.
        const float l50 = static_cast<float>(L50), l75 = static_cast<float>(L75);
        const float r75 = static_cast<float>(R75), r50 = static_cast<float>(R50);
        // The lengths must rise strictly from above 0: 10, 12, 30, 34 pass, while 10, 12, 12, 34
        // do not.
        complete = complete && ok[0] && ok[1] && ok[2] && ok[3] && l50 > 0 && l75 > l50 && r75 > l75 && r50 > r75;
    }
    if (!checkSourceExists(source))
        return;
    // An empty box is passed over here and reported as incomplete input below, not as a missing
    // file.
    if (fileMode && !txtCorrect[1]->text().isEmpty() && !FileExistsOrOutOfReach(txtCorrect[1]->text())) {
        ShowMessage(QStringLiteral("The probability file cannot be located. Please check the input."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("File Not Found"));
        return;
    }
    if (!complete) {
        ShowMessage(QStringLiteral("Invalid or incomplete input. Please check."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Invalid Data"));
        return;
    }
    if (refuseDestination())
        return;
    // These are declared outside the busy block because the question and the write after it need
    // them.
    std::optional<LFQData> data;
    std::vector<double> probabilities;
    // What the corrected file is computed from: the source and, in file
    // mode, the probability file, each as read.
    std::vector<FileStamp> read;
    {
        // Busy ends with the block, on an early return as well, so the window is usable again when
        // the question about probabilities is asked.
        Busy busy(this);
        data = readSource(source);
        if (!data)
            return;
        read.push_back(sourceRead(source));
        // The classes are trimmed before the probabilities are derived, so that these match, class
        // for class, the data corrected at the end.
        TrimTrailingClasses(*data);
        if (fileMode) {
            // The stamp is taken before the read. If the file changes in between, the stamp no
            // longer fits it and the write is refused; taken afterwards, it would vouch for
            // content that was never read.
            read.push_back(StampForRead(txtCorrect[1]->text()));
            // ReadPRB returns its result through shared data: ReadError, ActiveDataHeader and
            // PRBTable. The rows are copied into records at once, before another read can replace
            // them.
            ReadPRB(txtCorrect[1]->text());
            if (ReadError)
                return;
            // The reader has refused a file without records, naming it.
            const int n = ActiveDataHeader.NumClasses;
            std::vector<std::pair<double, double>> records;
            for (int i = 1; i <= n; ++i)
                records.emplace_back(PRBTable(1, i), PRBTable(2, i));
            // When a class has no match, matched is empty and missing holds its midlength for the
            // message.
            double missing = 0;
            const auto matched = MatchProbabilities(*data, records, &missing);
            if (!matched) {
                ShowMessage(QStringLiteral("The probability file gives no probability of capture for the class "
                                           "of midlength %1. Nothing was written.")
                                .arg(NumberToText(missing)),
                            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
                return;
            }
            probabilities = *matched;
        } else {
            probabilities = OgiveProbabilities(*data, L50, L75, R75, R50);
        }
    }
    // Declining writes nothing and leaves the window open with its inputs.
    if (fileMode && !MayLowerFrequencies(*data, probabilities, txtCorrect[1]->text()))
        return;
    // The stamps are gathered by hand rather than through sourcesRead, which knows only files read
    // by readSource and so not the probability file.
    finishWithFile(CorrectByProbabilities(*data, probabilities), ComputedFrom(std::move(read)),
                   QStringLiteral("The corrected file has been saved to ") + destination + QStringLiteral("."),
                   QStringLiteral("Data Saved"));
}
