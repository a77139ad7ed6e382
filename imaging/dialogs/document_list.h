// The lists of documents in Combine, FFT and Mix: every document of every
// document template of the application, in template and document order,
// except the start page, documents without a picture and documents whose
// worker is busy with their picture (which no other command may read then).
// An entry's text is the document's title, its item data the document.
#pragma once

#include <vector>

class CQvViewDoc;
class QComboBox;

namespace imaging {

std::vector<CQvViewDoc*> ListableDocuments();

// Fills the list, after a "(None)" entry (item data none) when asked.
void FillDocumentList(QComboBox& list, bool with_none);
// The document of the selected entry; null for "(None)" or no selection.
CQvViewDoc* SelectedDocument(const QComboBox& list);

}  // namespace imaging
