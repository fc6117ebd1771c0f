/*
 * Hands its whole rectangle to the shared logo drawing at each repaint.
 */
#include "shell/LogoWidget.h"

#include "shell/Artwork.h"

#include <QPainter>

LogoWidget::LogoWidget(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(160, 120);
}

void LogoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawLogo(p, QRectF(rect()));
}
