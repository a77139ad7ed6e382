// The tools: clicks in image pixels make items, Select picks and drags one,
// Delete removes one. A finished item hands the program back to Select unless
// the keep flag is on.
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "measure/measure_dialogs.h"
#include "measure/qv_measure.h"

using measure::Item;
using measure::ItemKind;

namespace {

// How far from an item a click still hits it, in device pixels.
constexpr double kHitDevicePixels = 6.0;

const QString kNoLine =
    QStringLiteral("Draw a line first: parallel and perpendicular lines are measured against it.");
const QString kCollinearCircle =
    QStringLiteral("The three points lie on one line: no circle passes through them.");
const QString kCollinearArc =
    QStringLiteral("The three points lie on one line: no arc passes through them.");
const QString kShortPolygon = QStringLiteral("A polygon needs at least three points.");

// The clicks that make an item of a tool; 0: until a double click.
std::size_t ClicksFor(unsigned code) {
  switch (code) {
    case kMeasureAngle:
    case kMeasureArc:
    case kMeasureThreePointCircle:
      return 3;
    case kMeasurePolygon:
    case kMeasureConcentricCircle:
      return 0;
    default:
      return 2;
  }
}

ItemKind KindFor(unsigned code) {
  switch (code) {
    case kMeasureRectangle:
      return ItemKind::kRectangle;
    case kMeasureTwoPointCircle:
      return ItemKind::kTwoPointCircle;
    case kMeasureThreePointCircle:
      return ItemKind::kThreePointCircle;
    case kMeasureDiameterCircle:
      return ItemKind::kDiameterCircle;
    case kMeasureConcentricCircle:
      return ItemKind::kConcentricCircle;
    case kMeasurePolygon:
      return ItemKind::kPolygon;
    case kMeasureAngle:
      return ItemKind::kAngle;
    case kMeasureArc:
      return ItemKind::kArc;
    default:
      return ItemKind::kLine;
  }
}

// Whether the points make an item of that kind; the problem for the user
// when they cannot.
QString Problem(const Item& item) {
  switch (item.kind) {
    case ItemKind::kThreePointCircle:
      return measure::CircleOf(item) ? QString() : kCollinearCircle;
    case ItemKind::kArc:
      return measure::CircleOf(item) ? QString() : kCollinearArc;
    case ItemKind::kPolygon:
      return item.points.size() >= 3 ? QString() : kShortPolygon;
    default:
      return {};
  }
}

}  // namespace

void CQvMeasure::StartTool() {
  pending_.clear();
  pending_code_ = CurrentCode();
  hover_.reset();
  drag_from_.reset();
  if (owner_ != nullptr)
    owner_->setCursor(ToolCursor(GetCurSelItem()));
  Repaint();
}

void CQvMeasure::OnLButtonDown(QPoint point) {
  ClickPoint(QPointF(point), false);
}

// The second click of a quick pair arrives as a double click instead of a
// press: for tools of a fixed number of clicks it is just a click.
void CQvMeasure::OnLButtonDblClk(QPoint point) {
  ClickPoint(QPointF(point), true);
}

void CQvMeasure::OnLButtonUp(QPoint) {
  drag_from_.reset();
}

void CQvMeasure::OnMouseMove(QPoint point) {
  const QPointF p(point);
  if (drag_from_ && selected_ >= 0 && CurrentCode() == kMeasureSelect) {
    const QPointF delta = p - *drag_from_;
    for (QPointF& q : items_[static_cast<std::size_t>(selected_)].points)
      q += delta;
    drag_from_ = p;
    Repaint();
    return;
  }
  if (!pending_.empty() && pending_code_ == CurrentCode()) {
    hover_ = p;
    Repaint();
  }
}

void CQvMeasure::ClickPoint(QPointF p, bool double_click) {
  const unsigned code = CurrentCode();
  if (pending_code_ != code) {
    // Another object started this tool; clicks of an older one are dropped.
    pending_.clear();
    pending_code_ = code;
  }
  hover_.reset();
  switch (code) {
    case kMeasureSelect:
      SelectAt(p);
      return;
    case kMeasureDelete:
      DeleteAt(p);
      return;
    case kMeasureCount: {
      const auto counted = std::count_if(items_.begin(), items_.end(),
                                         [](const Item& i) { return i.kind == ItemKind::kCount; });
      AddItem({ItemKind::kCount, {p}, {}, static_cast<int>(counted) + 1});
      return;
    }
    case kMeasureRemark:
      PlaceRemark(p);
      return;
    case kMeasureParallelLine:
      PlaceAgainstLine(ItemKind::kParallel, p);
      return;
    case kMeasurePerpendicular:
      PlaceAgainstLine(ItemKind::kPerpendicular, p);
      return;
    default:
      break;
  }
  const std::size_t needed = ClicksFor(code);
  if (needed == 0) {
    // The click before a double click already placed this point.
    if (pending_.empty() || pending_.back() != p)
      pending_.push_back(p);
    if (double_click)
      FinishPending();
    else
      Repaint();
    return;
  }
  pending_.push_back(p);
  if (pending_.size() >= needed)
    FinishPending();
  else
    Repaint();
}

void CQvMeasure::FinishPending() {
  std::vector<QPointF> points;
  points.swap(pending_);
  hover_.reset();
  if (CurrentCode() == kMeasureCalibrate) {
    Calibrate(measure::Distance(points[0], points[1]));
    return;
  }
  if (CurrentCode() == kMeasureConcentricCircle && points.size() < 2) {
    Repaint();  // a centre without a circle makes nothing
    return;
  }
  Item item{KindFor(CurrentCode()), std::move(points), {}, 0};
  const QString problem = Problem(item);
  if (!problem.isEmpty()) {
    Repaint();
    measure::ShowMessage(owner_, problem);
    return;
  }
  AddItem(std::move(item));
}

std::optional<Item> CQvMeasure::PendingItem(const std::vector<QPointF>& points) const {
  const unsigned code = CurrentCode();
  const std::size_t needed = ClicksFor(code);
  if (code == kMeasureCalibrate)
    return points.size() >= 2 ? std::optional<Item>(Item{ItemKind::kLine, points, {}, 0})
                              : std::nullopt;
  if (needed == 0) {
    Item item{KindFor(code), points, {}, 0};
    const bool enough = code == kMeasurePolygon ? points.size() >= 3 : points.size() >= 2;
    return enough ? std::optional<Item>(item) : std::nullopt;
  }
  if (points.size() < needed)
    return std::nullopt;
  Item item{KindFor(code), points, {}, 0};
  if (!Problem(item).isEmpty())
    return std::nullopt;
  return item;
}

void CQvMeasure::AddItem(Item item) {
  items_.push_back(std::move(item));
  ToolDone();
}

void CQvMeasure::ToolDone() {
  pending_.clear();
  hover_.reset();
  if (!keep_ || CurrentCode() == kMeasureCalibrate) {
    CurrentCode() = kMeasureSelect;
    pending_code_ = kMeasureSelect;
    if (owner_ != nullptr)
      owner_->setCursor(ToolCursor(kToolSelect));
  }
  Repaint();
}

void CQvMeasure::PlaceAgainstLine(ItemKind kind, QPointF p) {
  // The selected line, or else the last one drawn.
  const Item* line = nullptr;
  if (selected_ >= 0 && items_[static_cast<std::size_t>(selected_)].kind == ItemKind::kLine)
    line = &items_[static_cast<std::size_t>(selected_)];
  for (auto it = items_.rbegin(); line == nullptr && it != items_.rend(); ++it) {
    if (it->kind == ItemKind::kLine)
      line = &*it;
  }
  if (line == nullptr) {
    measure::ShowMessage(owner_, kNoLine);
    return;
  }
  AddItem({kind, {p, line->points[0], line->points[1]}, {}, 0});
}

void CQvMeasure::PlaceRemark(QPointF p) {
  measure::RemarkDialog dialog(owner_);
  if (measure::RunModal(dialog) != 1 || dialog.Text().trimmed().isEmpty())
    return;
  AddItem({ItemKind::kRemark, {p}, dialog.Text(), 0});
}

int CQvMeasure::HitTest(QPointF p) const {
  const double tolerance = kHitDevicePixels / std::min(scale_x_, scale_y_);
  int best = -1;
  double best_distance = std::max(tolerance, 1.0);
  // The topmost (last drawn) item wins a tie.
  for (std::size_t i = items_.size(); i-- > 0;) {
    const double d = measure::HitDistance(items_[i], p);
    if (d < best_distance) {
      best = static_cast<int>(i);
      best_distance = d;
    }
  }
  return best;
}

void CQvMeasure::SelectAt(QPointF p) {
  selected_ = HitTest(p);
  if (selected_ >= 0)
    drag_from_ = p;
  Repaint();
}

void CQvMeasure::DeleteAt(QPointF p) {
  const int hit = HitTest(p);
  if (hit < 0)
    return;
  items_.erase(items_.begin() + hit);
  if (selected_ == hit)
    selected_ = -1;
  else if (selected_ > hit)
    --selected_;
  // Counts keep their numbers in a row.
  int number = 0;
  for (Item& item : items_) {
    if (item.kind == ItemKind::kCount)
      item.number = ++number;
  }
  Repaint();
}
