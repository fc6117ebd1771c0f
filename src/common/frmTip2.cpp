/*
 * Shows a fixed HTML guide in a dialog with an OK button and a box that stores whether the guide
 * may appear again. ShowScenarioGuide writes "Show" to the setting "Tip2" before it shows the
 * dialog, because showEvent reads that setting and closes the dialog on "Hide". No layout manager
 * places the controls: resizeEvent turns the pixel size into twips, LayoutFor computes the places
 * in twips, and resizeEvent converts them back to pixels.
 */
#include "common/frmTip2.h"

#include "core/SettingsStore.h"

#include <QCheckBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>

#include <algorithm>

namespace {
// A raw string, so the quotes of the HTML need no escaping; a closing parenthesis directly
// followed by a double quote would end the text early.
const QString kGuide = QStringLiteral(R"(<div style="font-family: Arial; font-size: 10pt; text-align: justify">
<p align="center"><b>CREATING A FISHERY SCENARIO FILE<br>FOR THOMPSON AND BELL ROUTINE</b></p>
<p>A fishery scenario file is needed to run the Thompson and Bell yield-stock prediction. It records which species are
caught, which fleets take part in the fishery and which fleet exploits which species; where several fleets exploit a
species, this is expressed by their gear selection parameters.</p>
<p>Follow these steps:</p>
<p>Step&nbsp;&nbsp;1.&emsp;Create the file with <b>File</b> &#9656; <b>New</b>, choosing the scenario file type; a new editor window opens.</p>
<p>Step&nbsp;&nbsp;2.&emsp;The editor has two tabs; the first, <i>General</i>, holds the header, the species list and the fleet list. Enter a title.</p>
<p>Step&nbsp;&nbsp;3.&emsp;The <i>Remarks</i> field is optional; while it is empty it shows "&lt;No Remarks&gt;".</p>
<p>Step&nbsp;&nbsp;4.&emsp;Add species with <b>Add</b> from species tables (SPC files), normally made by the length-structured virtual population analysis or by hand. At least one species is needed; the list shows name and path; <b>Clear</b> empties it.</p>
<p>Step&nbsp;&nbsp;5.&emsp;Add fleets the same way from fleet files (FLT files), which hold a name and a description; <b>Clear</b> empties the list.</p>
<p>Step&nbsp;&nbsp;6.&emsp;Change to the second tab, <i>Selection Data and Catch Indices</i>, to state which fleet exploits which species.</p>
<p>Step&nbsp;&nbsp;7.&emsp;Choose the species and the fleet of a pair in the drop-down lists.</p>
<p>Step&nbsp;&nbsp;8.&emsp;Enter L<sub>50</sub>, L<sub>75</sub>, R<sub>75</sub> and R<sub>50</sub>. Negligible selection on the right side is simulated by an R<sub>75</sub> far above the species' asymptotic length; R<sub>50</sub> must exceed R<sub>75</sub>.</p>
<p>Step&nbsp;&nbsp;9.&emsp;The catch array is needed only when more than one fleet exploits a species. It only divides the catches among the fleets, so relative values suffice.</p>
<p>Step&nbsp;&nbsp;10.&emsp;Save the pair's selection and catch array with <b>Save Combination</b>.</p>
<p>Step&nbsp;&nbsp;11.&emsp;Repeat steps 6 to 9 for every pair; a pair without selection data counts as a fleet that does not catch the species.</p>
<p>Step&nbsp;&nbsp;12.&emsp;Save the file with <b>Save File</b>, <b>File</b> &#9656; <b>Save</b> or the toolbar's Save button. The file is then ready for the Thompson and Bell routine.</p>
<table border="1" cellspacing="0" cellpadding="4"><tr><td>NOTE: The file records the full paths of the species and fleet
files, so it cannot be moved to other folders or computers. Moving, deleting or renaming those files causes an error in
the Thompson and Bell routine, and the scenario file may have to be rebuilt.</td></tr></table></div>)");

// A twip is 1/1440 inch, which makes 15 to a pixel at 96 dpi. Being a double, it keeps fractions
// until int() cuts them off.
constexpr double kTwipsPerPixel = 15.0;
} // namespace

frmTip2::frmTip2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTip2"));
    setWindowTitle(QStringLiteral("Tip!"));
    rtcTip2 = new QTextEdit(this);
    rtcTip2->setReadOnly(true);
    rtcTip2->setHtml(kGuide);
    chkTip1 = new QCheckBox(QStringLiteral("Do not show this message again."), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    // Sized once, to 81 x 25 pixels: resizeEvent only moves this button.
    OKButton->resize(int(1215 / kTwipsPerPixel), int(375 / kTwipsPerPixel));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Stored at each toggle, not on OK, so the choice holds however the dialog is closed, and
    // clearing the box again restores "Show".
    connect(chkTip1, &QCheckBox::toggled, this, [](bool on) {
        SaveSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("Tip2"), on ? QStringLiteral("Hide") : QStringLiteral("Show"));
    });
    resize(int(7155 / kTwipsPerPixel), int(5295 / kTwipsPerPixel));
}

// The text starts 120 twips from the left and top, and OK stands 100 below it. At the
// constructor's 7155 x 5295 twips the text is 6835 x 3695, OK is at 2970, 3915 and the box at
// 4395, 105 below the button's lower edge. Under a height of 1600 the text height stays 0 and OK
// stays at 220.
frmTip2::Layout frmTip2::LayoutFor(int w, int h)
{
    Layout l{};
    l.checkTop = std::max(0, h - 900);
    l.textWidth = std::max(0, w - 320);
    l.textHeight = std::max(0, h - 1600);
    l.okTop = 120 + l.textHeight + 100;
    // 1215 is the button's width from the constructor; change both together, or OK is no longer
    // centred.
    l.okLeft = std::max(0, w / 2 - 1215 / 2);
    return l;
}

void frmTip2::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const Layout l = LayoutFor(int(width() * kTwipsPerPixel), int(height() * kTwipsPerPixel));
    auto px = [](int twips) { return int(twips / kTwipsPerPixel); };
    rtcTip2->setGeometry(px(120), px(120), px(l.textWidth), px(l.textHeight));
    OKButton->move(px(l.okLeft), px(l.okTop));
    chkTip1->setGeometry(px(120), px(l.checkTop), px(3300), chkTip1->sizeHint().height());
}

void frmTip2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With nothing stored, the default "Show" leaves the dialog open.
    if (GetSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("Tip2"), QStringLiteral("Show")) == QStringLiteral("Hide"))
        close();
}

frmTip2* ShowScenarioGuide(QWidget* parent)
{
    SaveSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("Tip2"), QStringLiteral("Show"));
    auto* tip = new frmTip2(parent);
    tip->setAttribute(Qt::WA_DeleteOnClose);
    tip->setModal(true);
    // Returns at once, unlike exec(), so the caller gets the pointer while the guide is still
    // open; it dangles once the closed dialog has been deleted.
    tip->show();
    return tip;
}
