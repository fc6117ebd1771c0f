#pragma once
// Stand-ins for editors and analysis windows that are not built yet: they
// take their place in the main window (captions, activation, routing, single
// instance) and say plainly that they cannot do the work.
#include "common/EditorWindow.h"

#include <QWidget>

class QLabel;

class PlaceholderEditor : public EditorWindow {
public:
    explicit PlaceholderEditor(const QString& typeCode, QWidget* parent = nullptr);
    QString WindowTypeCode() const override { return typeCode_; }
    bool HasSampleColumns() const override { return typeCode_ == QLatin1String("LFQ"); }
    QString message() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateText();
    QString typeCode_;
    QLabel* label_;
};

class PlaceholderAnalysisWindow : public QWidget {
public:
    PlaceholderAnalysisWindow(const QString& windowName, const QString& title, QWidget* parent = nullptr);
    QString windowName() const { return objectName(); }
    QString message() const;

private:
    QLabel* label_;
};
