/*
 * Estimates the mesh selection of two gillnets from two samples of one grouped length-frequency
 * file and plots, prints and saves the result. Initialize takes a private copy of the file's
 * header and frequencies, computeChecked validates the samples and mesh sizes, fits the chosen
 * model and stores fit and curves, and PlotGillnet puts them on screen. The flag fitted_ ties this
 * together: printReport and save use the stored fit only while it is set, and dropResults clears
 * it when another file is read or a compute is refused. Sample and net A go with the smaller mesh
 * and B with the bigger one throughout.
 */
#include "analyses/mortality/frmGillNet.h"

#include "analyses/mortality/GillnetPlot.h"
#include "common/AnalysisWindowFrame.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/DestinationFile.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/ResultSources.h"
#include "common/SignificantDigits.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"
#include "storage/WriteHooks.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmGillNet", frmGillNet)

namespace {
const QString kInputs = QStringLiteral("Invalid Inputs...");

// Shows the text with only an OK button, so there is no answer to handle; the caller has to stop
// the action itself.
void Refuse(const QString& text, const QString& title)
{
    ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, title);
}
} // namespace

// The controls must exist before Initialize runs, since it writes into the text boxes and sample
// lists. With no active LFQ file the window opens empty and data_ stays null, which computeChecked
// and printReport both allow for.
frmGillNet::frmGillNet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGillNet"));
    setWindowTitle(QStringLiteral("Gillnet Selection..."));
    buildControls();
    if (const QString path = ActiveFileWithExtension(QStringLiteral("LFQ")); !path.isEmpty())
        Initialize(path);
}

// Builds both tabs and the button row, then connects them. One text box array serves the whole
// window: 0 to 5 describe the file, 6 and 7 take the mesh sizes and those from 8 on show results,
// so these index ranges must stay in step with dropResults, computeChecked and PlotGillnet.
void frmGillNet::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddHeading(*layout, QStringLiteral("Gillnet Selection"), this);
    // The test singles out boxes 6 and 7, the mesh sizes: they are the user's input, while the
    // code fills the others.
    MakeTextBoxes(txtGillnet, QStringLiteral("txtGillnet"), this, [](std::size_t i) { return i != 6 && i != 7; });
    // A button's place in this list is the index handed to cmdGillnet_Click, so the captions must
    // keep the order of the command constants.
    MakeCommandButtons(cmdGillnet, {"C&ompute", "&Print...", "&Save...", "...", "&Close"},
                       QStringLiteral("cmdGillnet"), this, [this](int i) { cmdGillnet_Click(i); });
    tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);

    auto* general = new QWidget(tabs);
    auto* gLayout = new QVBoxLayout(general);
    auto dataRows = FileHeaderRows(txtGillnet[0], txtGillnet[1], txtGillnet[2]);
    dataRows.emplace_back(QStringLiteral("Class size:"), txtGillnet[3]);
    dataRows.emplace_back(QStringLiteral("Largest midlength:"), txtGillnet[4]);
    dataRows.emplace_back(QStringLiteral("Unit of measurement:"), txtGillnet[5]);
    gLayout->addWidget(MakeCaptionedBoxes(QStringLiteral("Data"), dataRows, cmdGillnet[kOpen], general));
    auto* meshes = new QGroupBox(QStringLiteral("Mesh Sizes"), general);
    auto* mGrid = new QGridLayout(meshes);
    mGrid->addWidget(new QLabel(QStringLiteral("Catches from two gillnets with two different mesh sizes:"), meshes),
                     0, 0, 1, 4);
    const char* rows[2] = {"Select sample representing smaller mesh size:",
                           "Select sample representing bigger mesh size:"};
    for (int r = 0; r < 2; ++r) {
        cmbGillnet[static_cast<std::size_t>(r)] = new QComboBox(meshes);
        cmbGillnet[static_cast<std::size_t>(r)]->setObjectName(QStringLiteral("cmbGillnet_%1").arg(r));
        mGrid->addWidget(new QLabel(QString::fromLatin1(rows[r]), meshes), r + 1, 0);
        mGrid->addWidget(cmbGillnet[static_cast<std::size_t>(r)], r + 1, 1);
        mGrid->addWidget(new QLabel(QStringLiteral("what is the mesh size?"), meshes), r + 1, 2);
        // Row 0 of the grid holds the sentence above, hence r + 1. Sample list r pairs with mesh
        // box 6 + r: list 0 with box 6 for the smaller mesh, list 1 with box 7 for the bigger.
        mGrid->addWidget(txtGillnet[static_cast<std::size_t>(6 + r)], r + 1, 3);
    }
    gLayout->addWidget(meshes);
    tabs->addTab(general, QStringLiteral("&General"));

    auto* plots = new QWidget(tabs);
    auto* pLayout = new QGridLayout(plots);
    pLayout->addWidget(MakeCaptionedBoxes(QStringLiteral("Results"),
                                          CaptionedRows({"L(A):", "L(B):", "m(A):", "m(B):"}, txtGillnet, 8), nullptr,
                                          plots),
                       0, 0);
    auto* options = new QGroupBox(QStringLiteral("Options"), plots);
    auto* oLayout = new QVBoxLayout(options);
    const char* optionCaptions[2] = {"normal plot", "log-normal plot"};
    for (int i = 0; i < 2; ++i) {
        optGillnet[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(optionCaptions[i]), options);
        oLayout->addWidget(optGillnet[static_cast<std::size_t>(i)]);
    }
    // Set before the toggled signals are connected further down; otherwise this default would
    // start a compute while the window is still being built and has no file.
    optGillnet[0]->setChecked(true);
    pLayout->addWidget(options, 1, 0);
    for (int i = 0; i < 2; ++i) {
        picGillnet[static_cast<std::size_t>(i)] = new PictureArea(plots);
        picGillnet[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("picGillnet_%1").arg(i));
        picGillnet[static_cast<std::size_t>(i)]->setMinimumSize(360, 300);
        pLayout->addWidget(picGillnet[static_cast<std::size_t>(i)], 0, 1 + i, 3, 1);
        pLayout->setColumnStretch(1 + i, 1); // the plots take the room of a larger window
    }
    tabs->addTab(plots, QStringLiteral("G&illnet Selection Plot"));
    AddButtonRow(*layout, {cmdGillnet[kCompute], cmdGillnet[kPrint], cmdGillnet[kSave], cmdGillnet[kClose]});
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
    // Gives the sources object the way to clear this window's results, so that recording a newly
    // read file also removes the old fit.
    sources_->setDropResults([this] { dropResults(); });

    // Choosing the other model refits at once; choosing the chosen one does nothing.
    for (int i = 0; i < 2; ++i)
        connect(optGillnet[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of model toggles both buttons, one off and one on. Acting only on the one
            // switched on gives one fit per change instead of two.
            if (on)
                computeChecked(i == 0 ? GillnetModel::Normal : GillnetModel::LogNormal);
        });
    whitenPlots();
}

void frmGillNet::whitenPlots()
{
    // With the scale set to 0 to 100 both ways, the filled box from 0,0 to 100,100 covers the
    // whole area whatever its size in pixels.
    for (PictureArea* p : picGillnet) {
        p->setScale(0, 0, 100, 100);
        p->drawBox(0, 0, 100, 100, kColorWhite, true);
    }
}

// Takes the results off the screen and marks the fit as gone. The fit and curve members keep their
// old values, so code that reads them must test fitted_ first. The mesh sizes and chosen samples
// stay, ready for another try.
void frmGillNet::dropResults()
{
    fitted_ = false;
    for (std::size_t i = 8; i < txtGillnet.size(); ++i)
        txtGillnet[i]->clear();
    whitenPlots();
}

void frmGillNet::Initialize(const QString& path)
{
    // The stamp is taken before the read, so that a change made to the file during reading does
    // not pass as the version that was read.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps its file
    // The reader leaves its result in shared data that a later read may replace; this window
    // computes from its own constant copy. The copy is made only after the error check, so a
    // failed read keeps the old data, path and results together.
    data_ = std::make_shared<const CatchCurveData>(CopyActiveLFFile());
    sources_->record(stamp); // drops the fit of the file before
    path_ = path;
    const LFQHeader& h = data_->header;
    txtGillnet[0]->setText(path);
    txtGillnet[1]->setText(h.SpeciesName);
    txtGillnet[2]->setText(h.OtherID);
    txtGillnet[3]->setText(ClassIntervalText(h.ClassInterval, h.SmallestML, UnitNamed(h.Unit)));
    txtGillnet[4]->setText(ClassRowText(h.LargestML, h.ClassInterval, h.SmallestML, UnitNamed(h.Unit)));
    txtGillnet[5]->setText(h.Unit);
    // The lists are filled from the number of frequency rows. computeChecked later takes the
    // chosen text, not the list index, as the sample number.
    for (QComboBox* list : cmbGillnet)
        FillSampleNumbers(*list, data_->frequencies.rows());
}

void frmGillNet::cmdGillnet_Click(int index)
{
    // Print, close and open are dealt with here and end the call; only the commands particular to
    // this window reach the switch.
    if (RunFrameCommand(index, {kPrint, kClose, kOpen}, *this, [this] { printReport(); },
                        [this](const QString& name) { Initialize(name); }))
        return;
    switch (index) {
    case kCompute:
        computeChecked(optGillnet[1]->isChecked() ? GillnetModel::LogNormal : GillnetModel::Normal);
        break;
    case kSave:
        save();
        break;
    default:
        break;
    }
}

// Checks the inputs from the cheapest test to the fit itself and stops at the first failure.
// Returns true only once a new fit is stored and drawn; each refusal clears the old results, shows
// a message and returns false.
bool frmGillNet::computeChecked(GillnetModel model)
{
    // A refused compute leaves no results on show: the boxes are no longer
    // the inputs they were computed from.
    const auto refuse = [this](const QString& text, const QString& title) {
        dropResults();
        Refuse(text, title);
        return false;
    };
    // The null test comes first because the steps below use data_ without checking it again.
    if (!data_ || cmbGillnet[0]->currentIndex() < 0 || cmbGillnet[1]->currentIndex() < 0 ||
        txtGillnet[6]->text().isEmpty() || txtGillnet[7]->text().isEmpty())
        return refuse(QStringLiteral("ERROR! Please complete the inputs for the sample and mesh sizes."), kInputs);
    bool okA = false, okB = false;
    const float mA = ConvertTextToSingle(txtGillnet[6]->text(), &okA);
    const float mB = ConvertTextToSingle(txtGillnet[7]->text(), &okB);
    if (!okA || !okB)
        return refuse(QStringLiteral("The mesh sizes must be numbers. Please check input."),
                      QStringLiteral("Invalid Input"));
    // Written as a negated comparison so that a value that is not a number is refused too: NaN > 0
    // is false, whereas a test for mA <= 0 would let NaN through.
    if (!(mA > 0) || !(mB > 0))
        return refuse(QStringLiteral("ERROR! The mesh sizes must be greater than 0."), kInputs);
    // Equal meshes are refused as well as swapped ones: 8 and 8 fails, 10 and 8 fails, 8 and 10
    // passes.
    if (!(mB > mA))
        return refuse(QStringLiteral("ERROR! Please check the inputs for the mesh sizes."), kInputs);
    const int A = cmbGillnet[0]->currentText().toInt(), B = cmbGillnet[1]->currentText().toInt();
    if (A == B)
        return refuse(QStringLiteral("ERROR! The two gillnets need two different samples."), kInputs);
    // At least three classes must overlap. Two points fix a straight line exactly, so they would
    // give a fit with no scatter to judge it by.
    if (CountGillnetOverlap(data_->frequencies, A, B) < 3)
        return refuse(QStringLiteral("ERROR! Insufficient overlap of classes to compute with confidence the "
                                     "selection parameters."),
                      QStringLiteral("Invalid File..."));
    // The fit goes into local variables and reaches the members only on success, so a failed fit
    // never leaves the members half replaced.
    GillnetFit fit;
    Array1<float> selA, selB;
    QString error;
    if (!FitGillnetSelection(data_->frequencies, A, B, data_->header.SmallestML, data_->header.ClassInterval, mA, mB,
                             model, fit, selA, selB, error))
        return refuse(error, QStringLiteral("Invalid File..."));
    fit_ = std::move(fit);
    GillnetSelectionA = std::move(selA);
    GillnetSelectionB = std::move(selB);
    // The model and sample numbers are stored beside the fit because the lists and options can
    // change afterwards, and printReport must name what was really used. All of this precedes
    // PlotGillnet, which reads fit_.
    fitted_ = true;
    model_ = model;
    sampleA_ = A;
    sampleB_ = B;
    PlotGillnet(model);
    return true;
}

// Formats a modal length with a pattern derived from the file's smallest midlength, class interval
// and unit, so both the result boxes and the report write it alike. Needs a file to have been
// read.
QString frmGillNet::modalLengthText(double length) const
{
    return FormatNumber(length, ClassLabelPattern(data_->header.SmallestML, data_->header.ClassInterval,
                                                  UnitNamed(data_->header.Unit), 2));
}

// Draws the regression in the left plot and the selection curves with both samples' catches in the
// right one, and fills the result boxes. Called only from computeChecked right after a successful
// fit, so data_ is set and the lists still show the fitted samples.
void frmGillNet::PlotGillnet(GillnetModel)
{
    const LFQHeader& h = data_->header;
    DrawGillnetRegression(*picGillnet[0], fit_, h.ClassInterval, h.Unit);
    txtGillnet[8]->setText(modalLengthText(fit_.LmA));
    txtGillnet[9]->setText(modalLengthText(fit_.LmB));
    txtGillnet[10]->setText(FormatNumber(fit_.mA, QStringLiteral("0.00")));
    txtGillnet[11]->setText(FormatNumber(fit_.mB, QStringLiteral("0.00")));
    const int n = data_->frequencies.cols();
    // Both arrays run from 1 to the number of classes, matching the column numbers of the
    // frequencies.
    Array1<double> A(1, n, 0.0), B(1, n, 0.0);
    const int a = cmbGillnet[0]->currentText().toInt(), b = cmbGillnet[1]->currentText().toInt();
    for (int i = 1; i <= n; ++i) {
        A(i) = data_->frequencies(a, i);
        B(i) = data_->frequencies(b, i);
    }
    DrawGillnetSelection(*picGillnet[1], fit_, A, B, h.SmallestML, h.ClassInterval, h.Unit);
}

void frmGillNet::printReport()
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutCatchCurve"));
    report->setSources(*sources_);
    report->setHeaderLine(2, QStringLiteral("Gillnet Selection"));
    report->setGeneratedToday();
    // The file's own name and identifiers, as read.
    report->addValue(QStringLiteral("Filename: "), path_);
    // Printing is possible before a file is read; the names are then left blank rather than taken
    // from a null data_.
    report->addValue(QStringLiteral("Species name:"), data_ ? data_->header.SpeciesName : QString());
    report->addValue(QStringLiteral("Other identifier:"), data_ ? data_->header.OtherID : QString());
    if (fitted_) {
        // The run's own inputs and results, not the boxes, which the user may
        // have edited since Compute.
        const QString unit = data_->header.Unit;
        report->addValue(QStringLiteral("Model:"), model_ == GillnetModel::Normal ? QStringLiteral("normal")
                                                                                  : QStringLiteral("log-normal"));
        report->addValue(QStringLiteral("Smaller mesh (A): sample"), QString::number(sampleA_));
        report->addValue(QStringLiteral("Mesh size of A:"), SingleToText(fit_.mA));
        report->addValue(QStringLiteral("Bigger mesh (B): sample"), QString::number(sampleB_));
        report->addValue(QStringLiteral("Mesh size of B:"), SingleToText(fit_.mB));
        report->addValue(QStringLiteral("L(A):"), modalLengthText(fit_.LmA) + QLatin1Char(' ') + unit);
        report->addValue(QStringLiteral("L(B):"), modalLengthText(fit_.LmB) + QLatin1Char(' ') + unit);
        // What L(A), L(B) and the curves follow from: the classes both nets
        // caught, the line fitted to ln(C(B)/C(A)) and the spread it gives.
        const bool normal = model_ == GillnetModel::Normal;
        report->addValue(
            QStringLiteral("Class size:"),
            ClassIntervalText(data_->header.ClassInterval, data_->header.SmallestML, UnitNamed(data_->header.Unit)) +
                QLatin1Char(' ') + unit);
        report->addValue(QStringLiteral("Classes caught by both nets:"), QString::number(fit_.N));
        report->addValue(normal ? QStringLiteral("ln(C(B)/C(A)) = a + b L, a:") : QStringLiteral("ln(C(B)/C(A)) = a + b ln L, a:"),
                         SingleToText(fit_.a));
        report->addValue(QStringLiteral("b:"), SingleToText(fit_.b));
        // The spread carries the length unit in the normal model, where the line is fitted against
        // L. In the log-normal model it is a spread of ln L and has no length unit.
        report->addValue(normal ? QStringLiteral("Spread s (") + unit + QStringLiteral("):")
                                : QStringLiteral("Spread s (of ln L):"),
                         FormatSignificant(fit_.s, 2));
    }
    // Only the plot of the selection curves goes out with the report; the regression plot stays on
    // screen.
    OutputPlot(*picGillnet[1], std::move(report));
}

// Builds the contents of one probability file: 0 gives the sum of the two curves class by class, 1
// the curve of A and 2 that of B. Needs a stored fit, which save checks before calling.
PRBFileContents frmGillNet::PRBContents(int which) const
{
    PRBFileContents contents;
    contents.Speciesname = data_->header.SpeciesName;
    contents.Other_ID = data_->header.OtherID;
    contents.Unit_Of_Measurement = data_->header.Unit;
    contents.Remarks = QStringLiteral("Estimated from multiple gillnet survey.");
    for (int i = 1; i <= GillnetSelectionA.hi(); ++i) {
        const float p = which == 0   ? GillnetSelectionA(i) + GillnetSelectionB(i)
                        : which == 1 ? GillnetSelectionA(i)
                                     : GillnetSelectionB(i);
        // Class 1 sits at the smallest midlength, hence i - 1. With a smallest midlength of 10 and
        // an interval of 2, class 3 is written at 10 + 2 * 2 = 14.
        contents.records.push_back({data_->header.SmallestML + (i - 1) * data_->header.ClassInterval, p});
    }
    return contents;
}

// Writes three files from one chosen name. Each question or check can end the save, and all of
// them come before the write, so backing out at any point leaves the files on disk as they were.
void frmGillNet::save()
{
    if (!fitted_) {
        Refuse(QStringLiteral("There are no selection curves of this file to save yet. Please press Compute first."),
               QStringLiteral("Save File..."));
        return;
    }
    // Kept for the whole save: it asks the first question here and later supplies what the results
    // were computed from to the write.
    const ResultsSave results(*sources_);
    if (!results.confirm())
        return;
    const QString chosen =
        GetSaveFileName(QStringLiteral("Save As"), QStringLiteral("Probabilities (*.prb);;All Files (*.*)"));
    if (chosen.isEmpty())
        return;
    // B is the name less its extension. A probabilities extension keeps the
    // case it was chosen in, so that the first file is the one the dialog
    // asked about; any other extension (or none) gives way to ".PRB".
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    // The extra 1 removes the dot. "net.prb" and "net.dat" both give "net", and "net.v1.dat" gives
    // "net.v1", since only the last extension counts.
    const QString B = suffix.isEmpty() ? chosen : chosen.left(chosen.size() - suffix.size() - 1);
    const QString extension =
        QLatin1Char('.') + (suffix.compare(QLatin1String("prb"), Qt::CaseInsensitive) == 0 ? suffix
                                                                                            : QStringLiteral("PRB"));
    // Choosing "net.prb" gives net.prb for the sum, net1.prb for A and net2.prb for B; choosing
    // "net.dat" gives net.PRB, net1.PRB and net2.PRB. The order must match the numbers passed to
    // PRBContents below.
    const QString files[3] = {B + extension, B + QLatin1Char('1') + extension, B + QLatin1Char('2') + extension};
    // A name where no file can be written is refused before the question.
    if (RefuseWriteTargets({files[0], files[1], files[2]}, QStringLiteral("Save Failed")))
        return;
    const MsgResult answer =
        ShowMessage(QStringLiteral("The cumulative probability curve will be saved on ") + files[0] +
                        QStringLiteral(" and the selection curve for the two gillnets will be saved on ") + files[1] +
                        QStringLiteral(" and ") + files[2] + QStringLiteral(" respectively. Do you want to continue?"),
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Save File..."));
    if (answer != MsgResult::Yes)
        return;
    // Those of the three that exist are asked about in one question before
    // any is written (the dialog asked about the one it returned).
    if (!MayReplaceFiles({files[0], files[1], files[2]}))
        return;
    // The three are one save: all are built before any is replaced, so that
    // the sum never goes with the curves of another save.
    QString error;
    // The order of the two tests matters: a successful write ends here without looking at the
    // error. After a failure the sources object gets the first chance to report it, and the
    // general message below appears only if it did not.
    if (WritePRBFiles({{files[0], PRBContents(0)}, {files[1], PRBContents(1)}, {files[2], PRBContents(2)}},
                      results.computedFrom(), &error) ||
        sources_->toldRefusedSave(error))
        return;
    // The four texts go in with one arg call, which replaces all places in a single pass; in
    // chained calls a file name containing "%2" would itself be filled in.
    ShowMessage(WithFinalPeriod(QStringLiteral("The probabilities could not be saved in %1, %2 and %3: %4")
                                    .arg(files[0], files[1], files[2], error)),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Failed"));
}
