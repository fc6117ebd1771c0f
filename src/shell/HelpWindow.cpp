/*
 * Shows the help's HTML pages in a text browser under a small toolbar. IndexPath and PagePath
 * build file names below the program folder, and showPage loads one. PagePath gives an empty text
 * where there is no page, and showPage answers false to that, so a caller can tell and choose
 * another page.
 */
#include "shell/HelpWindow.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/Artwork.h"

// Qt::Window gives the help a window of its own even with a parent, which still owns it.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tanvo II Help"));
    auto* bar = new QToolBar(this);
    QAction* back = bar->addAction(ToolbarIcon(QStringLiteral("Back")), QStringLiteral("Back"));
    QAction* forward = bar->addAction(ToolbarIcon(QStringLiteral("Forward")), QStringLiteral("Forward"));
    QAction* home = bar->addAction(ToolbarIcon(QStringLiteral("Home")), QStringLiteral("Contents"));
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(home, &QAction::triggered, browser_, &QTextBrowser::home);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // The browser's signals report later changes, so both buttons start disabled to match the
    // empty history.
    back->setEnabled(false);
    forward->setEnabled(false);
    // Links to other sites are not followed inside the help.
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(browser_);
    resize(720, 560);
}

bool HelpWindow::showPage(const QString& path)
{
    // Tested first so that a missing file leaves the page on view as it is.
    if (!QFileInfo(path).isFile())
        return false;
    browser_->setSource(QUrl::fromLocalFile(path));
    return true;
}

QString HelpWindow::IndexPath()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Help/index.html"));
}

QString HelpWindow::PagePath(const QString& windowName)
{
    // Window names are identifiers; anything else never names a page.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    // "frmLFQ" leads to Help/frmLFQ.html; a name with a dot, a slash or a leading digit gives an
    // empty text.
    if (!identifier.match(windowName).hasMatch())
        return {};
    const QString path = QDir(ProgramFolder()).filePath(QStringLiteral("Help/%1.html").arg(windowName));
    return QFileInfo(path).isFile() ? path : QString();
}
