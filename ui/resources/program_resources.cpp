/*
 * Forwards every lookup of the framework's resource interface to the matching free function of
 * this folder, through one stateless object that the whole program shares.
 */
#include "ui/resources/program_resources.h"

#include "ui/resources/accelerator_tables.h"
#include "ui/resources/artwork.h"
#include "ui/resources/menu_tables.h"
#include "ui/resources/string_table.h"
#include "ui/resources/toolbar_tables.h"

namespace ui::res {
namespace {

class ProgramTables final : public ResourceTables {
 public:
  QString String(UINT id) const override { return LoadString(id); }
  const std::vector<MenuItem>* Menu(UINT id) const override { return FindMenu(id); }
  std::string_view MenuText(UINT id) const override { return FindMenuText(id); }
  const std::vector<ToolBarButton>* ToolBar(UINT id) const override { return FindToolBar(id); }
  const std::vector<Accelerator>& Accelerators(UINT id) const override {
    return FindAccelerators(id);
  }
  // The res:: qualifier matters: inside the class the bare name finds this member first, and the
  // call would recurse without end.
  QIcon CommandIcon(UINT id, UINT toolbar_id) const override {
    return res::CommandIcon(id, toolbar_id);
  }
};

}  // namespace

const ResourceTables& ProgramResources() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const ProgramTables tables;
  return tables;
}

}  // namespace ui::res
