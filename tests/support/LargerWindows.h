#pragma once
// Making a shown window larger as a user does (maximised in the program's work
// area, or its frame dragged larger) and back, and clicking on a picture area
// where a point is shown. The pixel of a point is found from the size the
// picture area has on the screen, not from the picture's own mapping, so a
// picture that draws at one size and maps clicks at another is caught.
#include "WindowWaits.h"

#include "graphics/PictureArea.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

// The pixel of the picture area at which the point (x, y) of its user scale is shown.
inline QPoint ShownAt(const PictureArea& picture, float x, float y)
{
    return QPoint(static_cast<int>((x - picture.scaleLeft()) / picture.scaleWidth() * picture.width()),
                  static_cast<int>((y - picture.scaleTop()) / picture.scaleHeight() * picture.height()));
}

// The colour on the screen at the point (x, y) of the picture area's user scale.
inline QColor ShownColour(PictureArea& picture, float x, float y)
{
    return picture.grab().toImage().pixelColor(ShownAt(picture, x, y));
}

// The pointer moved onto the point, then a left click there.
inline void ClickShown(PictureArea& picture, float x, float y)
{
    const QPoint at = ShownAt(picture, x, y);
    QTest::mouseMove(&picture, at);
    QTest::mouseClick(&picture, Qt::LeftButton, {}, at);
}

// One way of making a shown top-level window larger. apply makes it larger and
// returns how to give it back its first size as a top-level window.
struct Enlargement {
    const char* what;
    std::function<std::function<void()>(QWidget&)> apply;
};

inline void SettleWindows()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QTest::qWait(1);
    }
}

// Maximised as a top-level window (a dialog), then shown normal at its first size.
inline Enlargement MaximisedOnTheScreen()
{
    return {"maximised on the screen", [](QWidget& window) -> std::function<void()> {
                const QSize first = window.size();
                window.showMaximized();
                SettleWindows();
                return [first, &window] {
                    window.showNormal();
                    window.resize(first);
                    SettleWindows();
                };
            }};
}

// Maximised in the program's work area (an analysis window), then taken out
// again as a top-level window of its first size.
inline Enlargement MaximisedInTheWorkArea()
{
    return {"maximised in the work area", [](QWidget& window) -> std::function<void()> {
                const QSize first = window.size();
                auto area = std::make_shared<QMdiArea>();
                area->resize(1400, 1000);
                area->show();
                QPointer<QMdiSubWindow> frame = area->addSubWindow(&window);
                frame->show();
                frame->showMaximized();
                EXPECT_TRUE(ActivateWindow(area.get()));
                SettleWindows();
                return [area, frame, first, &window] {
                    if (frame)
                        frame->setWidget(nullptr);
                    window.setParent(nullptr);
                    window.resize(first);
                    window.show();
                    EXPECT_TRUE(ActivateWindow(&window));
                    SettleWindows();
                };
            }};
}

// Its frame dragged larger, then back.
inline Enlargement DraggedLarger()
{
    return {"dragged larger", [](QWidget& window) -> std::function<void()> {
                const QSize first = window.size();
                window.resize(first.width() * 17 / 10, first.height() * 16 / 10);
                SettleWindows();
                return [first, &window] {
                    window.resize(first);
                    SettleWindows();
                };
            }};
}

// Makes the window larger, checks that its picture grew with it (the image of
// the widget's own size), lets the user act there, then gives the window back
// its first size, at which the picture must be the one of the window as
// opened: whole, nothing cut or left at an old place.
inline void InLargerWindow(const Enlargement& enlargement, QWidget& window, PictureArea& picture,
                           const QImage& asOpened, const std::function<void()>& userActs)
{
    const QSize before = picture.size();
    struct Restore {
        std::function<void()> back;
        ~Restore() { back(); }
    };
    {
        const Restore restore{enlargement.apply(window)};
        ASSERT_GT(picture.width(), before.width());
        ASSERT_GT(picture.height(), before.height());
        EXPECT_EQ(picture.image().size(), picture.size());
        userActs();
    }
    ASSERT_EQ(picture.size(), before);
    EXPECT_TRUE(picture.image() == asOpened);
}

// The rectangle, in the window's coordinates, that the widgets cover together:
// boxes kept together in a larger window cover the same height as at first.
inline QRect CoveredIn(const QWidget& window, std::initializer_list<const QWidget*> widgets)
{
    QRect covered;
    for (const QWidget* widget : widgets)
        covered |= QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    return covered;
}
