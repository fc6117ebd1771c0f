// Opening, activating and closing child windows with the keyboard and mouse.
#include "InteractionFixture.h"

#include "core/SettingsStore.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

