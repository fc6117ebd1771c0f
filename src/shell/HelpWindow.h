#pragma once
// The help window: the HTML pages of the Help folder in a text browser.
#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows a page; false (and nothing shown) when the file does not exist.
    bool showPage(const QString& path);
    QTextBrowser* browser() const { return browser_; }

    // The index page of the program's Help folder.
    static QString IndexPath();
    // The page of one window, Help/<window name>.html; empty when it has none.
    static QString PagePath(const QString& windowName);

private:
    QTextBrowser* browser_;
};
