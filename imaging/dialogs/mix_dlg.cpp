/*
 * Lets the user choose two open documents and how one is mixed into the other, and shows the
 * outcome on small copies. Refresh is the centre: it reads the controls into the public fields,
 * fetches both reduced pictures from their caches, cuts the source to the part that overlaps the
 * destination and mixes that into a copy. List changes, the button and OK lead there; typing an
 * offset or ticking the check does not, so those show at the next refresh. The documents' own
 * pictures are only read.
 */
#include "imaging/dialogs/mix_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "imagekit/qt/ximage_qt.h"
#include "imaging/algorithms/dialog_values.h"
#include "imaging/algorithms/preview_sampling.h"
#include "imaging/dialogs/document_list.h"
#include "imaging/widgets/qvview_doc.h"

namespace {

constexpr int kDestinationList = 1027;
constexpr int kSourceList = 1028;
constexpr int kOperationList = 1029;
constexpr int kPicture = 1031;
constexpr int kXOffset = 1000;
constexpr int kYOffset = 1001;
constexpr int kMixAlpha = 1002;
constexpr int kRefresh = 1030;

struct Operation {
  const char* name;
  ImageOpType value;
};
// The values travel as item data, so rows may be reordered freely, except that OnInitDialog
// preselects row 1, now OpAnd.
constexpr Operation kOperations[] = {{"OpAdd", OpAdd},         {"OpAnd", OpAnd},
                                     {"OpXor", OpXor},         {"OpOr", OpOr},
                                     {"OpScreen", OpScreen},   {"OpMask", OpMask},
                                     {"OpSrcCopy", OpSrcCopy}, {"OpDstCopy", OpDstCopy},
                                     {"OpSub", OpSub},         {"OpSrcBlend", OpSrcBlend}};

// The part of the reduced source that lands on the reduced destination
// (offsets in reduced pixels), and the offsets that place it.
struct PlacedSource {
  CxImage picture;
  long x = 0;
  long y = 0;
};

// Clips in the source's own pixels, with y counted from the bottom. For a 100 x 80 source on a 120
// x 90 destination at offsets -30, 40, left is 30, right 100, bottom 0 and top 50; Crop gets rows
// 30 to 80 from the top, and the 70 x 50 piece lands at 0, 40, just reaching the destination's
// upper edge.
PlacedSource PlaceSource(CxImage& reduced, long dst_width, long dst_height, long x_offset,
                         long y_offset) {
  const long width = static_cast<long>(reduced.GetWidth());
  const long height = static_cast<long>(reduced.GetHeight());
  const long left = std::max(0L, -x_offset);
  const long bottom = std::max(0L, -y_offset);
  const long right = std::min(width, dst_width - x_offset);
  const long top = std::min(height, dst_height - y_offset);
  PlacedSource placed;
  // Without overlap the picture stays empty, which Refresh tests before mixing. With the sizes
  // above, an x offset of 120 makes right 0, equal to left.
  if (right <= left || top <= bottom)
    return placed;
  // Crop counts rows from the top; the window's are kit rows.
  reduced.Crop(left, height - top, right, height - bottom, &placed.picture);
  // This comes to the larger of the offset and 0, so a placed piece never starts outside the
  // destination.
  placed.x = x_offset + left;
  placed.y = y_offset + bottom;
  return placed;
}

// The cast cuts toward zero: 101 at scale 0.25 gives 25, and -101 gives -25. A double holds every
// 32-bit offset exactly, which a float would not.
long ScaledOffset(std::int32_t offset, float scale) {
  return static_cast<long>(static_cast<double>(offset) * static_cast<double>(scale));
}

}  // namespace

CMixDlg::CMixDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("Mix")) {
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Dst :"), MakeList(kDestinationList, {}));
  form->addRow(QStringLiteral("Src :"), MakeList(kSourceList, {}));
  form->addRow(QStringLiteral("OpType :"), MakeList(kOperationList, {}));
  form->addRow(QStringLiteral("X offset :"), MakeEdit(kXOffset));
  form->addRow(QStringLiteral("Y offset :"), MakeEdit(kYOffset));
  left->addLayout(form);
  left->addWidget(MakeCheck(kMixAlpha, QStringLiteral("Mix alpha channel")));
  QPushButton* refresh = MakePushButton(kRefresh, QStringLiteral("Refresh Preview"));
  left->addWidget(refresh);
  left->addStretch();
  auto* preview = new QGroupBox(QStringLiteral("Preview"), this);
  auto* inner = new QVBoxLayout(preview);
  picture_ = new QLabel(preview);
  picture_->setFixedSize(imaging::kPreviewSide, imaging::kPreviewSide);
  picture_->setAlignment(Qt::AlignCenter);
  ui::SetDlgCtrlID(*picture_, kPicture);
  inner->addWidget(picture_);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(preview);
  auto* column = new QVBoxLayout;
  column->addLayout(top);
  AddButtonRow(*column);
  layout->addLayout(column);

  auto* operations = ItemAs<QComboBox>(kOperationList);
  for (const Operation& op : kOperations)
    operations->addItem(QString::fromLatin1(op.name), static_cast<int>(op.value));
  ddx.Text(ItemAs<QLineEdit>(kXOffset), x_offset);
  ddx.Text(ItemAs<QLineEdit>(kYOffset), y_offset);
  connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
}

void CMixDlg::OnInitDialog() {
  x_offset = 0;
  y_offset = 0;
  mix_alpha = false;
  ddx.ToControls();
  SetChecked(kMixAlpha, false);
  auto* destinations = ItemAs<QComboBox>(kDestinationList);
  auto* sources = ItemAs<QComboBox>(kSourceList);
  imaging::FillDocumentList(*destinations, false);
  imaging::FillDocumentList(*sources, false);
  sources->setCurrentIndex(sources->count() > 0 ? 0 : -1);
  // Prefers the second document, so that source and destination differ at the start. With one
  // document both lists show it; with none the index is -1.
  destinations->setCurrentIndex(destinations->count() >= 2 ? 1 : destinations->count() - 1);
  ItemAs<QComboBox>(kOperationList)->setCurrentIndex(1);
  // Connected only after the lists are filled and preselected, so that setup does not trigger a
  // refresh for each step; the single call below draws the first preview.
  for (int id : {kDestinationList, kSourceList, kOperationList}) {
    connect(ItemAs<QComboBox>(id), &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  }
  Refresh();
}

void CMixDlg::ReadControls() {
  // Offsets still being typed count as they last read.
  for (auto [id, value] : {std::pair{kXOffset, &x_offset}, std::pair{kYOffset, &y_offset}}) {
    const ui::Parsed<std::int32_t> parsed = ui::ParseIntField(ItemAs<QLineEdit>(id)->text());
    if (parsed.value)
      *value = *parsed.value;
  }
  mix_alpha = IsChecked(kMixAlpha);
  source = imaging::SelectedDocument(*ItemAs<QComboBox>(kSourceList));
  destination = imaging::SelectedDocument(*ItemAs<QComboBox>(kDestinationList));
  const auto* operations = ItemAs<QComboBox>(kOperationList);
  // With no current row the data would be an invalid variant, which toInt turns into 0; the last
  // operation is kept instead.
  if (operations->currentIndex() >= 0)
    operation = static_cast<ImageOpType>(operations->currentData().toInt());
}

void CMixDlg::Refresh() {
  ReadControls();
  // The previous preview stays up when either document is missing, though the fields have already
  // been updated.
  if (source == nullptr || destination == nullptr)
    return;
  const CxImage& dst = *destination->GetImage();
  const CxImage& src = *source->GetImage();
  // One scale, taken from the destination, serves both pictures and the offsets; separate scales
  // would show the source at a wrong relative size or place.
  const float scale =
      imaging::PreviewScale(static_cast<long>(dst.GetWidth()), static_cast<long>(dst.GetHeight()));
  const imaging::PreviewSize size =
      imaging::PreviewSizeOf(static_cast<long>(dst.GetWidth()), static_cast<long>(dst.GetHeight()));
  // The source is reduced by the destination's scale.
  CxImage mixed = ReducedOf(reduced_destination_, *destination, size.width, size.height);
  CxImage& reduced_source = ReducedOf(
      reduced_source_, *source, imaging::PreviewSide(static_cast<long>(src.GetWidth()), scale),
      imaging::PreviewSide(static_cast<long>(src.GetHeight()), scale));
  const PlacedSource placed =
      PlaceSource(reduced_source, size.width, size.height, ScaledOffset(x_offset, scale),
                  ScaledOffset(y_offset, scale));
  // Mix writes into its own picture, which is why mixed is a copy: mixing into the cached one
  // would pile each refresh on top of the last.
  if (placed.picture.IsValid())
    mixed.Mix(placed.picture, operation, placed.x, placed.y, mix_alpha);
  if (mix_alpha) {
    // AlphaStrip blends the picture over the transparent colour, so white has to be set first for
    // see-through areas to show as white.
    mixed.SetTransColor(RGBQUAD{255, 255, 255, 0});
    mixed.AlphaStrip();
  }
  picture_->setPixmap(QPixmap::fromImage(cximage_qt::ToQImage(mixed)));
}

CxImage& CMixDlg::ReducedOf(ReducedPicture& kept, const CQvViewDoc& document, long width,
                            long height) {
  // The first call always misses, since kept.document starts null. Changing the destination can
  // change the scale and with it the source's size, so the source may be reduced again too. The
  // reference returned points into kept and shows new contents after the next miss on the same
  // slot.
  if (kept.document != &document || kept.generation != document.ImageGeneration() ||
      kept.width != width || kept.height != height) {
    kept.document = &document;
    kept.generation = document.ImageGeneration();
    kept.width = width;
    kept.height = height;
    kept.picture = imaging::Reduced(*document.GetImage(), width, height);
  }
  return kept.picture;
}

QImage CMixDlg::PreviewPicture() const {
  return picture_->pixmap().toImage();
}

// The last refresh picks up offsets and the check changed since the preview was drawn. OK is
// accepted even if a list has no document selected, so source or destination can be null
// afterwards.
bool CMixDlg::OnOK() {
  Refresh();
  return true;
}
