/*
 * Lets the user enter or change the header of one sample in a modal dialog. The constructor builds
 * the controls, fills the lists and has ReadData copy the given record into the boxes, which then
 * hold the working state. OK checks the date and the numeric boxes; only then does SaveData
 * replace record_ with what the boxes show, and the date goes to SubheaderDay, SubheaderMonth and
 * SubheaderYear. The Cancel button leaves record_ alone and sets SubheaderDay to 0.
 * CurrentSampleNo and SubheaderFilePath are read during construction, so values set later do not
 * reach the caption or the number shown.
 */
#include "editors/lf/frmLFQSub.h"

#include "common/HelpKey.h"
#include "editors/frame/EditorFrame.h"

#include "common/NumericInput.h"
#include "common/StoredNumberBox.h"
#include "common/TypedLists.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <charconv>

namespace {
const QString kInvalidData = QStringLiteral("Invalid Data");

// Captions of the sixteen text boxes, Sample_LF order.
const char* const kBoxLabels[16] = {"Sampling time",
                                    "Area",
                                    "Latitude",
                                    "Longitude",
                                    "Depth",
                                    "a: ",
                                    "b: ",
                                    "Catch Type",
                                    "Weight of sample",
                                    "Total weight of species",
                                    "Total weight of catch",
                                    "Effort",
                                    "Vessel",
                                    "Gear type",
                                    "Mesh size",
                                    "Gear characteristics"};

// Names of the numeric boxes in the message of a box that holds no number.
QString numericBoxName(int index)
{
    // The cases are indexes into txtLFQ, the same ones kBoxLabels uses.
    switch (index) {
    case 4:
        return QStringLiteral("depth");
    case 5:
        return QStringLiteral("length-weight coefficient a");
    case 6:
        return QStringLiteral("length-weight coefficient b");
    case 8:
        return QStringLiteral("weight of sample");
    case 9:
        return QStringLiteral("total weight of species");
    case 10:
        return QStringLiteral("total weight of catch");
    case 11:
        return QStringLiteral("effort");
    case 14:
        return QStringLiteral("mesh size");
    // Text boxes have no name here. A box added to kNumericBoxes needs its own case as well, or
    // the message would have a gap where the name belongs.
    default:
        return QString();
    }
}

// The fields are 32-bit floats: show the shortest text that gives the same
// float back ("0.1", not the double's "0.100000001490116").
QString singleText(double value)
{
    return EditorFrame::SingleText(value);
}

// A number box's value: the number stored while the box shows it as read,
// a typed number as a 32-bit float.
double single(const QLineEdit* box)
{
    // The kept number is asked for first: parsing the shown text instead would pass a stored 0.1
    // through a 32-bit float and save 0.100000001490116.
    if (const std::optional<double> kept = KeptNumber(box))
        return *kept;
    return static_cast<double>(ConvertTextToSingle(box->text().trimmed()));
}
} // namespace

// The order of the steps matters: buildControls creates the lists before they are filled, and
// ReadData comes after the filling because it looks up the day and month among the list entries.
frmLFQSub::frmLFQSub(const std::optional<SampleSubheader>& record, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLFQSub"));
    AddHelpKey(*this);
    setModal(true);
    // Remembered apart from record_, since a default record cannot be told from a stored one;
    // ReadData and SaveData both depend on it.
    hasRecord_ = record.has_value();
    if (record)
        record_ = *record;
    buildControls();

    // 1-2: the lists.
    for (int d = 1; d <= 31; ++d)
        cmbLFQDate[0]->addItem(QString::number(d));
    for (int m = 1; m <= 12; ++m)
        cmbLFQDate[1]->addItem(QString::number(m));
    cmbLFQ[0]->addItems(
        {QStringLiteral("male"), QStringLiteral("female"), QStringLiteral("both"), QStringLiteral("unknown")});
    cmbLFQ[1]->addItems({QStringLiteral("Boulder"), QStringLiteral("Cobble"), QStringLiteral("Pebble"),
                         QStringLiteral("Granule"), QStringLiteral("Very coarse sand"), QStringLiteral("Coarse sand"),
                         QStringLiteral("Medium sand"), QStringLiteral("Fine sand"), QStringLiteral("Very fine sand"),
                         QStringLiteral("Silt"), QStringLiteral("Clay")});
    // A combo box selects its first entry when items are added to an empty list. Without this
    // reset a new sample would open with day 1, month 1, "male" and "Boulder" as if the user had
    // chosen them.
    for (QComboBox* c : {cmbLFQDate[0], cmbLFQDate[1], cmbLFQ[0], cmbLFQ[1]})
        c->setCurrentIndex(-1);
    cmbLFQ[0]->setEditText(QString());
    cmbLFQ[1]->setEditText(QString());
    // 3-5: the sample number, the caption, the header.
    txtSampleNo->setText(QString::number(CurrentSampleNo));
    setWindowTitle(SubheaderFilePath);
    ReadData(CurrentSampleNo);

    connect(cmdLFQ[0], &QPushButton::clicked, this, [this] { cmdLFQ_Click(0); });
    connect(cmdLFQ[1], &QPushButton::clicked, this, [this] { cmdLFQ_Click(1); });
}

// Creates the controls, lays them out in groups and sets the path of the Enter key. The sixteen
// boxes keep the numbering of kBoxLabels throughout, so one index finds both a caption and its
// control.
void frmLFQSub::buildControls()
{
    fraSubHeader = new QGroupBox(QStringLiteral("Sample Sub-header"), this);

    txtSampleNo = new QLineEdit(fraSubHeader);
    txtSampleNo->setReadOnly(true); // the sample number is the column of the sample, never typed
    txtSampleNo->setEnabled(false);
    txtSampleNo->setMaximumWidth(60);
    cmbLFQDate[0] = new QComboBox(fraSubHeader);
    cmbLFQDate[1] = new QComboBox(fraSubHeader);
    txtDateYear = new QLineEdit(fraSubHeader);
    txtDateYear->setMaximumWidth(70);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sample No."), fraSubHeader));
    top->addWidget(txtSampleNo);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Sampling date:"), fraSubHeader));
    top->addWidget(new QLabel(QStringLiteral("Day:"), fraSubHeader));
    top->addWidget(cmbLFQDate[0]);
    top->addWidget(new QLabel(QStringLiteral("Month:"), fraSubHeader));
    top->addWidget(cmbLFQDate[1]);
    top->addWidget(new QLabel(QStringLiteral("Year:"), fraSubHeader));
    top->addWidget(txtDateYear);
    top->addStretch();

    auto* note = new QLabel(QStringLiteral("NOTE: The following are other sample identifiers. Please note that the "
                                           "inputs will not be validated but users are encouraged to encode the values "
                                           "using standard formats."),
                            fraSubHeader);
    note->setWordWrap(true);

    // Sex and bottom type are stored as typed; the entries are ready texts.
    cmbLFQ[0] = new QComboBox(fraSubHeader);
    // The list has to be editable after this call: the event filter installed at the end goes on
    // its lineEdit(), which is null for a list that takes no typing.
    TakeTypedText(*cmbLFQ[0]);
    cmbLFQ[1] = new QComboBox(fraSubHeader);
    TakeTypedText(*cmbLFQ[1]);
    txtArea = new QPlainTextEdit(fraSubHeader);
    // Tab would otherwise be typed into the text instead of moving to the next control.
    txtArea->setTabChangesFocus(true);
    txtArea->setMaximumHeight(60);
    for (int i = 0; i < 16; ++i) {
        // Box 1 is the area, which uses the multi-line txtArea. The index is skipped rather than
        // closed up, so that the later boxes still match their captions; txtLFQ[1] gets no control
        // and must not be used.
        if (i == 1)
            continue;
        txtLFQ[static_cast<std::size_t>(i)] = new QLineEdit(fraSubHeader);
        txtLFQ[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtLFQ%1").arg(i));
    }
    // Gives the control for any of the sixteen indexes, hiding the exception of box 1 from the
    // layout and the Enter chain.
    auto box = [this](int i) -> QWidget* {
        return i == 1 ? static_cast<QWidget*>(txtArea) : static_cast<QWidget*>(txtLFQ[static_cast<std::size_t>(i)]);
    };
    auto addRow = [](QGridLayout* g, const QString& label, QWidget* w) {
        // Each call adds a row below those already in the grid, so the order of the calls is the
        // order on the screen.
        const int r = g->rowCount();
        // The label is created without a parent; the layout gives it to the group box that owns
        // the grid.
        g->addWidget(new QLabel(label), r, 0);
        g->addWidget(w, r, 1);
    };

    auto* general = new QGroupBox(QStringLiteral("General"), fraSubHeader);
    auto* g = new QGridLayout(general);
    addRow(g, QStringLiteral("Sex"), cmbLFQ[0]);
    for (int i = 0; i <= 4; ++i)
        addRow(g, QLatin1String(kBoxLabels[i]), box(i));
    addRow(g, QStringLiteral("Bottom type"), cmbLFQ[1]);

    auto* catchFrame = new QGroupBox(QStringLiteral("Catch"), fraSubHeader);
    auto* c = new QGridLayout(catchFrame);
    for (int i = 7; i <= 10; ++i)
        addRow(c, QLatin1String(kBoxLabels[i]), box(i));
    auto* effort = new QGroupBox(QStringLiteral("Effort"), fraSubHeader);
    auto* e = new QGridLayout(effort);
    for (int i = 11; i <= 15; ++i)
        addRow(e, QLatin1String(kBoxLabels[i]), box(i));

    auto* lw = new QGroupBox(QStringLiteral("Length-Weight"), fraSubHeader);
    auto* l = new QGridLayout(lw);
    // W = aL^b: weight from length.
    lblLengthWeight = new QLabel(QStringLiteral("Enter coefficients of the length-weight relationship (W=aL^b)."), lw);
    lblLengthWeight->setWordWrap(true);
    // Spans both columns of row 0; the coefficient rows that addRow appends come below it.
    l->addWidget(lblLengthWeight, 0, 0, 1, 2);
    addRow(l, QLatin1String(kBoxLabels[5]), box(5));
    addRow(l, QLatin1String(kBoxLabels[6]), box(6));

    auto* remarks = new QGroupBox(QStringLiteral("Remarks"), fraSubHeader);
    rtxtLFQ = new QTextEdit(remarks);
    rtxtLFQ->setAcceptRichText(false);
    rtxtLFQ->setTabChangesFocus(true);
    rtxtLFQ->setMaximumHeight(90);
    auto* rl = new QVBoxLayout(remarks);
    rl->addWidget(rtxtLFQ);

    auto* right = new QVBoxLayout;
    right->addWidget(catchFrame);
    right->addWidget(effort);
    auto* middle = new QHBoxLayout;
    middle->addWidget(general);
    middle->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lw);
    bottom->addWidget(remarks);

    auto* frameLayout = new QVBoxLayout(fraSubHeader);
    frameLayout->addLayout(top);
    frameLayout->addWidget(note);
    frameLayout->addLayout(middle, 1);
    frameLayout->addLayout(bottom);

    cmdLFQ[0] = new QPushButton(QStringLiteral("&OK"), this);
    cmdLFQ[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    // Push buttons in a dialog are auto-default, so Enter in a box could press one of them. With
    // that off, Enter is left to the chain handled in eventFilter.
    cmdLFQ[0]->setAutoDefault(false);
    cmdLFQ[1]->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdLFQ[0]);
    buttons->addWidget(cmdLFQ[1]);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog from being made smaller than its contents need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(fraSubHeader);
    layout->addLayout(buttons);

    // Enter moves along the form: the date, the general fields, a and b, the
    // catch and effort fields, the remarks, OK.
    enterChain_ = {cmbLFQDate[0], cmbLFQDate[1], txtDateYear, cmbLFQ[0], box(0),  box(1),  box(2),   box(3),
                   box(4),        cmbLFQ[1],     box(5),      box(6),    box(7),  box(8),  box(9),   box(10),
                   box(11),       box(12),       box(13),     box(14),   box(15), rtxtLFQ, cmdLFQ[0]};
    // eventFilter sees key presses only from controls that carry the filter, so a control added to
    // the form must also be put in enterChain_ to take part.
    for (QWidget* w : enterChain_)
        w->installEventFilter(this);
    // Typing in the editable lists goes to their line edits.
    for (QComboBox* list : cmbLFQ)
        list->lineEdit()->installEventFilter(this);
}

// Puts the focus on the day list, the first control of enterChain_, whenever the dialog is shown.
void frmLFQSub::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cmbLFQDate[0]->setFocus();
}

// Turns Enter into a move to the next control of enterChain_. Modifier keys are not looked at, so
// Shift+Enter moves on as well, and neither key combination adds a line break in the area or
// remarks box.
bool frmLFQSub::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QObject* control = watched;
            // The chain holds the list itself and not its line edit, so a key press that arrives
            // at the line edit is looked up under its list.
            for (QComboBox* list : cmbLFQ)
                if (watched == list->lineEdit())
                    control = list;
            // The loop stops one short of the end because the last entry, the OK button, has no
            // successor; Enter there goes on to the base class.
            for (std::size_t i = 0; i + 1 < enterChain_.size(); ++i)
                if (enterChain_[i] == control) {
                    // Returning true consumes the key press, so the control that had the focus
                    // does not act on it too.
                    enterChain_[i + 1]->setFocus();
                    return true;
                }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Copies record_ into the boxes. The numbers passed to showNumber are the field positions used for
// the null marks, and SaveData has to use the same ones when it sets them.
void frmLFQSub::ReadData(int sampleNo)
{
    txtSampleNo->setText(QString::number(sampleNo));
    if (!hasRecord_)
        return; // a new sample: only its number
    const SampleSubheader& r = record_;
    // A number stored empty shows an empty box, not 0; a number is kept as
    // stored until the box's text changes.
    auto showNumber = [&r](QLineEdit* box, int field, double value) {
        // The null mark is tested before the value, because an empty field and a stored 0 would
        // otherwise look alike.
        if (r.isNull(field))
            box->setText(QString());
        else
            ShowStoredNumber(box, value, singleText(value));
    };
    // A date the lists cannot show ends the reading; the rest stays empty.
    const int day = cmbLFQDate[0]->findText(QString::number(r.Sampling_Day));
    const int month = cmbLFQDate[1]->findText(QString::number(r.Sampling_Month));
    // Day 0 or month 13, for example, is not among the entries and findText gives -1. Both are
    // looked up before either is set, so half a date is never shown.
    if (day < 0 || month < 0)
        return;
    cmbLFQDate[0]->setCurrentIndex(day);
    cmbLFQDate[1]->setCurrentIndex(month);
    txtDateYear->setText(QString::number(r.Sampling_Year));
    // Set as text, not by index, so that a stored word missing from the list is still shown.
    cmbLFQ[0]->setEditText(r.Sex);
    txtLFQ[0]->setText(r.Sampling_Time);
    txtArea->setPlainText(r.Area);
    txtLFQ[2]->setText(r.Latitude);
    txtLFQ[3]->setText(r.Longitude);
    showNumber(txtLFQ[4], 9, r.Depth);
    cmbLFQ[1]->setEditText(r.Bottom_Type);
    showNumber(txtLFQ[5], 11, r.LW_a);
    showNumber(txtLFQ[6], 12, r.LW_b);
    txtLFQ[7]->setText(r.Catch_Type);
    showNumber(txtLFQ[8], 14, r.Wt_Sample);
    showNumber(txtLFQ[9], 15, r.TWt_Species);
    showNumber(txtLFQ[10], 16, r.TWt_Catch);
    showNumber(txtLFQ[11], 17, r.Effort);
    txtLFQ[12]->setText(r.Vessel);
    txtLFQ[13]->setText(r.Gear_Type);
    showNumber(txtLFQ[14], 20, r.Mesh_Size);
    txtLFQ[15]->setText(r.Gear_Characteristics);
    rtxtLFQ->setPlainText(r.Remarks);
}

// Builds a new record from the boxes and puts it in place of record_. The old record is still
// needed on the way, since its null marks decide how empty texts are stored.
void frmLFQSub::SaveData(int sampleNo)
{
    // Without a day nothing is stored, and record_ and hasRecord_ stay as they were. The OK button
    // gets here only after its date check.
    const std::int16_t day = ConvertTextToInteger(cmbLFQDate[0]->currentText());
    if (day <= 0)
        return;
    SampleSubheader r;
    r.SampleNo = sampleNo;
    r.Sampling_Day = day;
    r.Sampling_Month = ConvertTextToInteger(cmbLFQDate[1]->currentText());
    r.Sampling_Year = ConvertTextToLong(txtDateYear->text().trimmed());
    r.Sex = cmbLFQ[0]->currentText();
    r.Sampling_Time = txtLFQ[0]->text();
    r.Area = txtArea->toPlainText();
    r.Latitude = txtLFQ[2]->text();
    r.Longitude = txtLFQ[3]->text();
    // Number boxes are read through single, so one the user has not touched gives back the stored
    // number. Blank ones are marked null further down.
    r.Depth = single(txtLFQ[4]);
    r.Bottom_Type = cmbLFQ[1]->currentText();
    r.LW_a = single(txtLFQ[5]);
    r.LW_b = single(txtLFQ[6]);
    r.Catch_Type = txtLFQ[7]->text();
    r.Wt_Sample = single(txtLFQ[8]);
    r.TWt_Species = single(txtLFQ[9]);
    r.TWt_Catch = single(txtLFQ[10]);
    r.Effort = single(txtLFQ[11]);
    r.Vessel = txtLFQ[12]->text();
    r.Gear_Type = txtLFQ[13]->text();
    r.Mesh_Size = single(txtLFQ[14]);
    r.Gear_Characteristics = txtLFQ[15]->text();
    r.Remarks = rtxtLFQ->toPlainText();
    // An empty number box stores an empty field; an empty text stays empty
    // (Null) where the file held it so.
    auto keepEmpty = [&](int field, bool empty, bool number) {
        // Clearing the depth box makes the field null whatever it held before. Clearing a vessel
        // name that was stored as text saves an empty text; the vessel stays null only if it was
        // null in the record read. In a new sample an empty text is not null.
        r.setNull(field, empty && (number || (hasRecord_ && record_.isNull(field))));
    };
    const QString texts[] = {r.Sex,       r.Sampling_Time, r.Area,   r.Latitude,  r.Longitude,
                             r.Bottom_Type, r.Catch_Type,  r.Vessel, r.Gear_Type, r.Gear_Characteristics,
                             r.Remarks};
    // Runs parallel to texts: entry i is the field position of texts[i], so 4 belongs to Sex and
    // 22 to Remarks. The two arrays must change together, as the loop takes its length from this
    // one.
    const int textFields[] = {4, 5, 6, 7, 8, 10, 13, 18, 19, 21, 22};
    for (std::size_t i = 0; i < std::size(textFields); ++i)
        keepEmpty(textFields[i], texts[i].isEmpty(), false);
    // Turns a box index into its field position. Depth, box 4, is field 9; field 10 is the bottom
    // type, which has no box in txtLFQ, so from box 5 on the distance is 6: coefficient a is 11
    // and mesh size, box 14, is 20.
    for (int box : kNumericBoxes)
        keepEmpty(box < 5 ? box + 5 : box + 6, txtLFQ[static_cast<std::size_t>(box)]->text().trimmed().isEmpty(), true);
    // Must come after the keepEmpty calls, which compare with the record being replaced here.
    record_ = r;
    hasRecord_ = true;
}

// Tests only that the text can be read as a number, not its range. A blank box passes, because
// SaveData stores it as an empty field. On failure the focus goes to the box the message names.
bool frmLFQSub::checkNumericBox(int index)
{
    QLineEdit* box = txtLFQ[static_cast<std::size_t>(index)];
    const QString text = box->text().trimmed();
    bool ok = true;
    if (!text.isEmpty())
        ConvertTextToSingle(text, &ok);
    if (ok)
        return true;
    ShowMessage(QStringLiteral("The input for the ") + numericBoxName(index) +
                    QStringLiteral(" is invalid. Please check input."),
                MsgButtons::OK, MsgIcon::Exclamation, kInvalidData);
    box->setFocus();
    return false;
}

// Index 0 is OK and any other value is treated as Cancel. On OK the dialog stays open until every
// check passes, and record_ is not changed before that.
void frmLFQSub::cmdLFQ_Click(int index)
{
    if (index == 0) {
        if (!IsValidDate(cmbLFQDate[0]->currentText(), cmbLFQDate[1]->currentText(), txtDateYear->text().trimmed())) {
            ShowMessage(QStringLiteral("The date input is invalid. Please correct input."), MsgButtons::OK,
                        MsgIcon::Exclamation, kInvalidData);
            cmbLFQDate[0]->setFocus();
            return;
        }
        // A numeric field that holds text would be stored as 0 without a word.
        for (int i : kNumericBoxes)
            if (!checkNumericBox(i))
                return;
        SaveData(CurrentSampleNo);
        // Taken from record_, so this has to follow SaveData. It also comes before accept(), which
        // emits its signals at once, so that the date is ready for whoever reacts to them.
        SubheaderDay = static_cast<std::int16_t>(record_.Sampling_Day);
        SubheaderMonth = static_cast<std::int16_t>(record_.Sampling_Month);
        SubheaderYear = static_cast<std::int16_t>(record_.Sampling_Year);
        accept();
    } else {
        // The day list runs from 1 to 31, so 0 cannot be a chosen day and tells that no date was
        // taken. The month and year keep their earlier values and mean nothing in that case.
        SubheaderDay = 0;
        reject();
    }
}
