/*
 * Finds the open image documents that a dialog may offer, puts them into a combo box and turns the
 * selection back into a document. The pointers travel as item data and are not owned by the list.
 */
#include "imaging/dialogs/document_list.h"

#include <QComboBox>
#include <QVariant>

#include "imaging/widgets/qvview_doc.h"
#include "ui/framework/application.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/view.h"

namespace imaging {

std::vector<CQvViewDoc*> ListableDocuments() {
  std::vector<CQvViewDoc*> documents;
  const ui::Application* app = ui::Application::Instance();
  if (app == nullptr)
    return documents;
  for (const auto& doc_template : app->DocTemplates()) {
    for (ui::Document* document : doc_template->Documents()) {
      // A template may hold documents of other types; the cast gives null for those and they are
      // skipped.
      auto* doc = dynamic_cast<CQvViewDoc*>(document);
      if (doc != nullptr && !doc->IsStartPage() && !doc->IsBusy() && doc->GetImage() != nullptr)
        documents.push_back(doc);
    }
  }
  return documents;
}

void FillDocumentList(QComboBox& list, bool with_none) {
  list.clear();
  if (with_none)
    list.addItem(QStringLiteral("(None)"), QVariant::fromValue<void*>(nullptr));
  for (CQvViewDoc* doc : ListableDocuments())
    list.addItem(doc->GetTitle(), QVariant::fromValue<void*>(doc));
}

CQvViewDoc* SelectedDocument(const QComboBox& list) {
  if (list.currentIndex() < 0)
    return nullptr;
  // The data was stored as void* from a CQvViewDoc*, so the cast must name exactly that type.
  // "(None)" holds a null pointer and comes back as null.
  return static_cast<CQvViewDoc*>(list.currentData().value<void*>());
}

}  // namespace imaging
