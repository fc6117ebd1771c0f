/*
 * Taps each message to put up a brief parentless label as the active window, then hands activation
 * back to the window that had it.
 */
#include "MessageBoxWindows.h"

#include "WindowWaits.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

ScopedMessageBoxWindows::ScopedMessageBoxWindows()
    : tap_([](const MessageRecord& message) {
          const QPointer<QWidget> behind = QApplication::activeWindow();
          {
              QLabel box(message.text);
              box.setWindowTitle(message.title);
              box.show();
              EXPECT_TRUE(ActivateWindow(&box)) << "the message's window did not become active";
          }
          // Null if no window was active before, or if that one was deleted meanwhile.
          if (behind) {
              EXPECT_TRUE(ActivateWindow(behind)) << "the window behind the message did not become active again";
          }
      })
{
}
