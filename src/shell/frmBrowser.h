#pragma once
// A small web browser over a text browser: an address box with the history
// of visited addresses, Back/Forward/Stop/Refresh/Home/Search, and a busy
// indicator in the title. It shows what a text browser can load (local HTML
// pages); any other address gets a page saying it cannot be shown, and no
// network is ever used, so nothing here can hang.
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QComboBox;
class QLabel;
class QTextBrowser;
class QTimer;
class QToolBar;

class frmBrowser : public QWidget {
    Q_OBJECT
public:
    explicit frmBrowser(QWidget* parent = nullptr);

    // The address opened at load; set before Load().
    QString StartingAddress;
    // The page of the Search button.
    QString SearchAddress;

    QToolBar* tbToolBar;
    QWidget* picAddress;
    QLabel* lblAddress;
    QComboBox* cboAddress;
    QTextBrowser* brwWebBrowser;
    QTimer* timTimer;

    // Opens the starting address, if any.
    void Load();
    void Navigate(const QString& address);

    QString LocationName() const { return locationName_; }
    QString LocationURL() const { return locationUrl_; }
    bool Busy() const { return busy_; }
    bool CanGoBack() const { return position_ > 0; }
    bool CanGoForward() const { return position_ + 1 < static_cast<int>(history_.size()); }
    QStringList addressList() const;

public slots:
    void tbToolBar_ButtonClick(const QString& key);
    void cboAddress_Click();
    void timTimer_Timer();

private:
    void display(const QString& url);
    void NavigateComplete();
    QUrl resolve(const QString& address) const;

    bool SuppressNavigation = false;
    bool busy_ = false;
    QString locationName_;
    QString locationUrl_;
    std::vector<QString> history_;
    int position_ = -1;
};
