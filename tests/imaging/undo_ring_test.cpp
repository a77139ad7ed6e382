// The undo store on its own: eight steps, redo dropped by a new step, exact
// restores, and a copy that fails leaves it as it was.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/core/undo_ring.h"
#include "tests/imagekit/test_images.h"

namespace imaging {
namespace {

// The picture's marker: pixel (0, 0)'s index.
std::unique_ptr<CxImage> Marked(BYTE marker) {
  auto image = std::make_unique<CxImage>(imagekit_test::Pattern(4, 4, 8));
  image->SetPixelIndex(0, 0, marker);
  return image;
}

BYTE Marker(const CxImage& image) {
  return image.GetPixelIndex(0, 0);
}

TEST(UndoRing, KeepsTheLastEightStepsAndSwapsWithoutCopying) {
  UndoRing ring;
  std::unique_ptr<CxImage> image = Marked(0);
  for (BYTE step = 1; step <= 9; ++step) {
    ring.Push(*image);
    image->SetPixelIndex(0, 0, step);
  }
  EXPECT_EQ(ring.Count(), 8);
  EXPECT_FALSE(ring.CanRedo());
  // Undo walks back to the picture of step 1 (the one before step 2).
  for (BYTE expected = 8; expected >= 1; --expected) {
    const CxImage* current = image.get();
    ASSERT_TRUE(ring.Undo(image));
    EXPECT_EQ(Marker(*image), expected);
    EXPECT_NE(image.get(), current);  // exchanged, not copied
  }
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_FALSE(ring.Undo(image));
  ASSERT_TRUE(ring.Redo(image));
  ASSERT_TRUE(ring.Redo(image));
  EXPECT_EQ(Marker(*image), 3);
  EXPECT_EQ(ring.Count(), 2);
  // A new step drops the six redo images.
  ring.Push(*image);
  EXPECT_EQ(ring.Count(), 3);
  EXPECT_FALSE(ring.CanRedo());
}

TEST(UndoRing, AnInvalidPictureOrAFailedCopyStoresNothing) {
  UndoRing ring;
  ring.Push(CxImage());
  EXPECT_EQ(ring.Count(), 0);
  std::unique_ptr<CxImage> image = Marked(1);
  ring.Push(*image);
  image->SetPixelIndex(0, 0, 2);
  ring.Push(*image);
  ASSERT_TRUE(ring.Undo(image));  // a redo image to keep
  ring.SetCopier([](const CxImage&) -> std::unique_ptr<CxImage> { throw std::bad_alloc(); });
  EXPECT_THROW(ring.Push(*image), std::bad_alloc);
  EXPECT_EQ(ring.Count(), 1);
  EXPECT_TRUE(ring.CanRedo());
  EXPECT_EQ(ring.Bytes(), 2 * ImageBytes(*image));
}

TEST(UndoRing, RestorePutsTheLastCopyBackIntoTheSameObject) {
  UndoRing ring;
  CxImage image = imagekit_test::Pattern(5, 3, 24);
  image.AlphaCreate();
  image.AlphaSet(1, 1, 7);
  image.SelectionCreate();
  image.SelectionAddPixel(2, 1);
  image.SetTransIndex(3);
  const CxImage before(image);
  ring.Push(image);
  image.Negative();
  image.AlphaDelete();
  image.SelectionDelete();
  image.SetTransIndex(-1);
  image.SetProgress(55);
  ASSERT_TRUE(ring.Restore(image));
  EXPECT_EQ(ring.Count(), 0);
  EXPECT_EQ(std::vector<BYTE>(image.GetDIB(), image.GetDIB() + image.GetSize()),
            std::vector<BYTE>(before.GetDIB(), before.GetDIB() + before.GetSize()));
  ASSERT_TRUE(image.AlphaIsValid());
  EXPECT_EQ(image.AlphaGet(1, 1), 7);
  ASSERT_TRUE(image.SelectionIsValid());
  EXPECT_EQ(image.SelectionGet(2, 1), 255);
  EXPECT_EQ(image.GetTransIndex(), 3);
  // The progress belongs to the object, which whoever watches it keeps.
  EXPECT_EQ(image.GetProgress(), 55);
  EXPECT_FALSE(ring.Restore(image));
}

}  // namespace
}  // namespace imaging
