// Off-screen painting: only the area is painted, drawing lands where it would
// without the buffer, and a printer is drawn into directly.
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QTemporaryDir>

#include "ui/controls/buffer_dc.h"

namespace ui {
namespace {

// Green marks the pixels that no painting has touched.
QImage Canvas() {
  QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::green);
  return image;
}

// The area of 10 pixels from 10 covers 10 to 19, so 19 turns red and 20 stays green. The blue
// square covers 15 and 16. The buffer is declared after the painter, so it is destroyed first and
// can still copy into it.
TEST(BufferDC, OnlyTheAreaIsFilledAndCopiedBack) {
  QImage target = Canvas();
  {
    QPainter p(&target);
    CBufferDC dc(p, QRect(10, 10, 10, 10), Qt::white);
    EXPECT_TRUE(dc.buffered());
    dc->fillRect(QRect(0, 0, 60, 60), Qt::red);  // reaches outside the area
    dc->fillRect(QRect(15, 15, 2, 2), Qt::blue);
    // Nothing reaches the target before the end.
    EXPECT_EQ(QColor(target.pixel(15, 15)), QColor(Qt::green));
  }
  EXPECT_EQ(QColor(target.pixel(9, 9)), QColor(Qt::green));
  EXPECT_EQ(QColor(target.pixel(10, 10)), QColor(Qt::red));
  EXPECT_EQ(QColor(target.pixel(19, 19)), QColor(Qt::red));
  EXPECT_EQ(QColor(target.pixel(20, 20)), QColor(Qt::green));
  EXPECT_EQ(QColor(target.pixel(16, 16)), QColor(Qt::blue));
}

// Under this transform the area's corner (5, 5) lands on pixel (14, 12), and its 10 units become
// 20 pixels. A buffer with one pixel per unit would have to be stretched, which risks different
// edges.
TEST(BufferDC, AScaledTargetGetsTheSamePixelsAsDrawnDirectly) {
  auto draw = [](QPainter& p) {
    p.fillRect(QRect(6, 6, 3, 2), Qt::blue);
    p.setPen(Qt::black);
    p.drawLine(7, 12, 12, 12);  // square caps stay inside the area
  };
  QImage direct = Canvas();
  {
    QPainter p(&direct);
    p.translate(4, 2);
    p.scale(2, 2);
    p.fillRect(QRect(5, 5, 10, 10), Qt::white);
    draw(p);
  }
  QImage buffered = Canvas();
  {
    QPainter p(&buffered);
    p.translate(4, 2);
    p.scale(2, 2);
    CBufferDC dc(p, QRect(5, 5, 10, 10), Qt::white);
    draw(dc.painter());
  }
  EXPECT_EQ(direct, buffered);
}

TEST(BufferDC, TakesTheClipBoxAndBackgroundOfTheTarget) {
  QImage target = Canvas();
  {
    QPainter p(&target);
    p.setClipRect(QRect(30, 30, 5, 5));
    p.setBackground(Qt::yellow);
    // Given neither area nor colour, the buffer takes both from the painter, so the clip and
    // background must be set beforehand. The clip covers 30 to 34, leaving 29 green.
    CBufferDC dc(p);
    EXPECT_EQ(dc.area(), QRect(30, 30, 5, 5));
  }
  EXPECT_EQ(QColor(target.pixel(32, 32)), QColor(Qt::yellow));
  EXPECT_EQ(QColor(target.pixel(29, 29)), QColor(Qt::green));
}

TEST(BufferDC, PrintingDrawsStraightIntoThePrinter) {
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath(QStringLiteral("page.pdf")));
  QPainter p(&writer);
  CBufferDC dc(p, QRect(0, 0, 100, 100), Qt::white);
  EXPECT_FALSE(dc.buffered());
  // The same address proves that callers draw with the printer's own painter, with no image in
  // between.
  EXPECT_EQ(&dc.painter(), &p);
}

}  // namespace
}  // namespace ui
