/*
 * Overrides nothing but the icon lookup: OK and Cancel pictures come from the program's artwork,
 * and any other icon falls through to the wrapped style.
 */
#include "app/program_style.h"

#include "ui/resources/artwork.h"
#include "ui/resources/resource_ids.h"

ProgramStyle::ProgramStyle(QStyle* base) : QProxyStyle(base) {}

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                 const QWidget* widget) const {
  switch (which) {
    case SP_DialogOkButton:
      return ui::res::Icon(ui::res::IDI_DIALOG_OK);
    case SP_DialogCancelButton:
      return ui::res::Icon(ui::res::IDI_DIALOG_CANCEL);
    default:
      return QProxyStyle::standardIcon(which, option, widget);
  }
}
