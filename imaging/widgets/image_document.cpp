/*
 * Finds a document's image interface by run-time cast; null gives null.
 */
#include "imaging/widgets/image_document.h"

#include "ui/framework/document.h"

ImageDocument* AsImageDocument(ui::Document* document) {
  return dynamic_cast<ImageDocument*>(document);
}
