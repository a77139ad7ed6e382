// Shows a BasicImageDocument's picture at its own size on a grey ground; the
// first view of a run turns its document into the start page.
#pragma once

#include "ui/framework/view.h"

class BasicImageView : public ui::View {
 public:
  BasicImageView();

  void OnInitialUpdate() override;
  void OnUpdate(ui::View* sender, LPARAM hint, const void* hint_object) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
