#include "shell/progress_bar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <vector>

namespace {

// The chunks take the palette's highlight colour, so a dark theme keeps them visible;
// the rest of the bar shows the window colour.
struct Theme {
  const char* name;
  QColor window;
  QColor highlight;
};

TEST(ProgressBarTest, ChunksTakeThePalettesHighlight) {
  const Theme themes[] = {
      {"light", QColor(240, 240, 240), QColor(0, 120, 215)},
      {"dark", QColor(32, 32, 32), QColor(61, 174, 233)},
      {"dark with the classic blue as window", QColor(0, 0, 128), QColor(255, 160, 0)},
  };
  for (const Theme& theme : themes) {
    SCOPED_TRACE(theme.name);
    ProgressBar bar;
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, theme.window);
    palette.setColor(QPalette::Highlight, theme.highlight);
    // An inactive dialog keeps its bar's colour.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
    bar.setPalette(palette);
    bar.resize(100, 20);
    bar.SetRange(0, 10);
    bar.SetPos(5);

    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 10), theme.highlight) << "inside the first chunk";
    EXPECT_EQ(image.pixelColor(90, 10), theme.window) << "beyond the position";
  }
}

// The bar fills in the reading direction: from the right when the layout runs right to
// left (-reverse, or a right-to-left language).
TEST(ProgressBarTest, FillsFromTheSideTheLayoutStartsAt) {
  const struct {
    Qt::LayoutDirection direction;
    int filledX;
    int emptyX;
  } cases[] = {{Qt::LeftToRight, 4, 95}, {Qt::RightToLeft, 95, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction == Qt::LeftToRight ? "left to right" : "right to left");
    ProgressBar bar;
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::blue);
    bar.setPalette(palette);
    bar.setLayoutDirection(c.direction);
    bar.resize(100, 20);
    bar.SetRange(0, 10);
    bar.SetPos(3);

    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(c.filledX, 10), QColor(Qt::blue)) << "where filling starts";
    EXPECT_EQ(image.pixelColor(c.emptyX, 10), QColor(Qt::white)) << "where it has not come";
  }
}

// Screen readers find a progress bar with its value and range.
TEST(ProgressBarTest, ShowsItsValueToAccessibilityTools) {
  ProgressBar bar;
  bar.SetRange(0, 340);
  bar.SetPos(400);  // kept within the range
  bar.SetRange(0, 100);

  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
  QAccessibleValueInterface* value = accessible->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 100);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 100);
  value->setCurrentValue(3);  // read-only: the installation moves it
  EXPECT_EQ(bar.pos(), 100);
}

// ... and hear of each change. Only a platform with an accessibility bridge that a
// screen reader has switched on passes events on; Qt's offscreen platform has none.
TEST(ProgressBarTest, TellsAccessibilityToolsOfEachChange) {
  if (!QAccessible::isActive()) {
    GTEST_SKIP() << "no accessibility bridge is active on the "
                 << qPrintable(QGuiApplication::platformName()) << " platform";
  }
  static std::vector<int> changes;
  changes.clear();
  const QAccessible::UpdateHandler previous =
      QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::ValueChanged) {
          changes.push_back(static_cast<QAccessibleValueChangeEvent*>(event)->value().toInt());
        }
      });

  ProgressBar bar;
  bar.SetRange(0, 340);
  bar.SetPos(17);
  bar.SetPos(17);   // no change, nothing said
  bar.SetPos(400);  // kept within the range
  bar.SetRange(0, 100);
  EXPECT_EQ(changes, (std::vector<int>{17, 340, 100}));

  QAccessible::installUpdateHandler(previous);
}

}  // namespace
