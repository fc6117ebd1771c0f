#pragma once
// The program's own system information: operating system, libraries and folders.
#include <QDialog>

class QPlainTextEdit;

QString SystemInformationText();

class SystemInfoDialog : public QDialog {
    Q_OBJECT

public:
    explicit SystemInfoDialog(QWidget* parent = nullptr);
    QString text() const;

private:
    QPlainTextEdit* text_;
};
