/*
 * Shows local HTML pages in a QTextBrowser and keeps its own back and forward history in history_
 * and position_. Links, typed addresses, Home and Search go through Navigate, which makes the
 * address absolute with resolve, records it and calls display. Back, Forward and Refresh call
 * display directly, so they move through the history without adding to it. display ends in
 * NavigateComplete, which updates the title and the address list.
 */
#include "shell/frmBrowser.h"

#include "common/TypedLists.h"
#include "core/ProgramFolder.h"
#include "shell/Artwork.h"
#include "shell/DefectReport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kNotShownTitle = QStringLiteral("Page cannot be displayed");

QString notShownPage(const QString& address)
{
    // Both values go into one arg() call, which fills the markers in a single pass, so a percent
    // escape such as %20 in the address is not taken for a marker. The address may be typed text
    // and is escaped so that it is not parsed as markup.
    return QStringLiteral("<html><head><title>%1</title></head><body><h2>This page cannot be displayed</h2>"
                          "<p><b>%2</b></p><p>Tanvo II shows the pages of its own Help folder. Pages on the "
                          "Internet are opened in your usual web browser: copy the address there.</p></body></html>")
        .arg(kNotShownTitle, address.toHtmlEscaped());
}
} // namespace

frmBrowser::frmBrowser(QWidget* parent)
    : QWidget(parent), tbToolBar(new QToolBar(this)), picAddress(new QWidget(this)),
      lblAddress(new QLabel(QStringLiteral("&Address:"), picAddress)), cboAddress(new QComboBox(picAddress)),
      brwWebBrowser(new QTextBrowser(this)), timTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QString());
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    // Each key is also the text that tbToolBar_ButtonClick compares, so a key changed here needs
    // the same change there.
    for (const char* key : {"Back", "Forward", "Stop", "Refresh", "Home", "Search"}) {
        const QString k = QString::fromLatin1(key);
        QAction* a = tbToolBar->addAction(ToolbarIcon(k), k);
        a->setObjectName(k);
        a->setToolTip(k);
        connect(a, &QAction::triggered, this, [this, k] { tbToolBar_ButtonClick(k); });
    }
    picAddress->setObjectName(QStringLiteral("picAddress"));
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    TakeTypedText(*cboAddress); // an address typed is gone to, not added to the history
    cboAddress->setEditText(QStringLiteral("Combo1"));
    lblAddress->setBuddy(cboAddress);
    auto* addressRow = new QHBoxLayout(picAddress);
    addressRow->setContentsMargins(4, 2, 4, 2);
    addressRow->addWidget(lblAddress);
    addressRow->addWidget(cboAddress, 1);

    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    // With this off, a clicked link is not loaded by the text browser itself but reaches Navigate
    // through anchorClicked and so enters the history.
    brwWebBrowser->setOpenLinks(false);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(5);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbToolBar);
    layout->addWidget(picAddress);
    layout->addWidget(brwWebBrowser, 1);
    resize(640, 480);

    SearchAddress = QUrl::fromLocalFile(QDir(ProgramFolder()).filePath(QStringLiteral("Help/index.html"))).toString();

    connect(cboAddress, qOverload<int>(&QComboBox::activated), this, [this](int) { cboAddress_Click(); });
    connect(cboAddress->lineEdit(), &QLineEdit::returnPressed, this, &frmBrowser::cboAddress_Click);
    connect(brwWebBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Navigate(url.toString()); });
    connect(timTimer, &QTimer::timeout, this, &frmBrowser::timTimer_Timer);
}

void frmBrowser::Load()
{
    if (StartingAddress.isEmpty())
        return;
    cboAddress->setEditText(StartingAddress);
    Navigate(StartingAddress);
}

QStringList frmBrowser::addressList() const
{
    QStringList list;
    for (int i = 0; i < cboAddress->count(); ++i)
        list << cboAddress->itemText(i);
    return list;
}

QUrl frmBrowser::resolve(const QString& address) const
{
    QUrl url(address, QUrl::StrictMode);
    // The length test keeps a drive letter from passing as a scheme: C:/Help/a.html parses with
    // the one-letter scheme "c" and so goes on to the absolute path test.
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url;
    if (QFileInfo(address).isAbsolute())
        return QUrl::fromLocalFile(address);
    // A relative link: against the page on show.
    if (!locationUrl_.isEmpty())
        return QUrl(locationUrl_).resolved(QUrl(address));
    return QUrl::fromUserInput(address);
}

void frmBrowser::Navigate(const QString& address)
{
    RunGuarded(QStringLiteral("frmBrowser.Navigate"), [&] {
        if (address.trimmed().isEmpty())
            return;
        const QString url = resolve(address.trimmed()).toString();
        timTimer->start();
        // The address already on show is loaded again without a new entry. Otherwise the entries
        // after position_ are dropped first: with A, B, C and position_ 0, going to D leaves A, D
        // and position_ 1.
        if (position_ < 0 || history_[position_] != url) {
            history_.resize(position_ + 1);
            history_.push_back(url);
            position_ = static_cast<int>(history_.size()) - 1;
        }
        display(url);
    });
}

void frmBrowser::display(const QString& address)
{
    busy_ = true;
    const QUrl url(address);
    // A missing file or a folder fails this test as well and gets the substitute page, under the
    // address that was asked for.
    const bool local = url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
    if (local) {
        brwWebBrowser->setSource(url);
        const QString title = brwWebBrowser->documentTitle();
        locationName_ = title.isEmpty() ? QFileInfo(url.toLocalFile()).fileName() : title;
    } else {
        brwWebBrowser->setHtml(notShownPage(address));
        locationName_ = kNotShownTitle;
    }
    locationUrl_ = address;
    busy_ = false;
    NavigateComplete();
}

void frmBrowser::NavigateComplete()
{
    setWindowTitle(locationName_);
    SuppressNavigation = true;
    // An address already in the list moves to the top instead of being repeated: with B, A in the
    // list, a return to A gives A, B.
    const int found = cboAddress->findText(locationUrl_, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        cboAddress->removeItem(found);
    cboAddress->insertItem(0, locationUrl_);
    cboAddress->setCurrentIndex(0);
    SuppressNavigation = false;
}

void frmBrowser::cboAddress_Click()
{
    if (SuppressNavigation)
        return;
    Navigate(cboAddress->currentText());
}

void frmBrowser::tbToolBar_ButtonClick(const QString& key)
{
    RunGuarded(QStringLiteral("frmBrowser.tbToolBar_ButtonClick"), [&] {
        timTimer->start();
        if (key == QLatin1String("Back")) {
            // The check guarantees that the index stays inside history_ after the step. display
            // receives a reference into history_, so it must not change that list.
            if (CanGoBack())
                display(history_[--position_]);
        } else if (key == QLatin1String("Forward")) {
            if (CanGoForward())
                display(history_[++position_]);
        } else if (key == QLatin1String("Refresh")) {
            if (position_ >= 0)
                display(history_[position_]);
        } else if (key == QLatin1String("Home")) {
            Navigate(StartingAddress);
        } else if (key == QLatin1String("Search")) {
            Navigate(SearchAddress);
        } else if (key == QLatin1String("Stop")) {
            timTimer->stop();
            busy_ = false;
            setWindowTitle(locationName_);
        }
    });
}

void frmBrowser::timTimer_Timer()
{
    // Navigate and the toolbar buttons start the timer; the first tick that finds the page
    // finished stops it and puts the page title back.
    if (busy_) {
        setWindowTitle(QStringLiteral("Working..."));
        return;
    }
    timTimer->stop();
    setWindowTitle(locationName_);
}
