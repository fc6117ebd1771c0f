#pragma once
// The program's logo as a widget.
#include <QWidget>

class LogoWidget : public QWidget {
public:
    explicit LogoWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
