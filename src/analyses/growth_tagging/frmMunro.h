#pragma once
// The Munro window on the frame shared with the other growth-increment windows.
#include "analyses/growth_tagging/GrowthIncrementFrame.h"

class frmMunro : public GrowthIncrementFrame {
    Q_OBJECT
public:
    explicit frmMunro(QWidget* parent = nullptr) : GrowthIncrementFrame(Method::Munro, parent)
    {
        setObjectName(QStringLiteral("frmMunro"));
    }
};
