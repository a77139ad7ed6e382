// The picture a save writes. The measurement overlay is not burnt in yet: the
// measuring tools do not draw items, so the image itself is written.
#include "imaging/qvview_doc.h"

bool CQvViewDoc::BurnMeasureOverlay(std::unique_ptr<CxImage>& burnt) {
  burnt.reset();
  return true;
}
