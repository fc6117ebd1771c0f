#pragma once
// The Fabens window on the frame shared with the other growth-increment windows.
#include "analyses/growth_tagging/GrowthIncrementFrame.h"

class frmFaben : public GrowthIncrementFrame {
    Q_OBJECT
public:
    explicit frmFaben(QWidget* parent = nullptr) : GrowthIncrementFrame(Method::Fabens, parent)
    {
        setObjectName(QStringLiteral("frmFaben"));
    }
};
