#pragma once
// The Gulland window on the frame shared with the other growth-increment windows.
#include "analyses/growth_tagging/GrowthIncrementFrame.h"

class frmGulland : public GrowthIncrementFrame {
    Q_OBJECT
public:
    explicit frmGulland(QWidget* parent = nullptr) : GrowthIncrementFrame(Method::Gulland, parent)
    {
        setObjectName(QStringLiteral("frmGulland"));
    }
};
