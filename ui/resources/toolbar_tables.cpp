#include "ui/resources/toolbar_tables.h"

#include <unordered_map>

#include "ui/resources/resource_ids.h"

namespace ui::res {
namespace {

constexpr ToolBarButton kSeparator{};

const std::unordered_map<UINT, std::vector<ToolBarButton>>& ToolBars() {
  static const std::unordered_map<UINT, std::vector<ToolBarButton>> bars{
      // "Standard": the image view shows and hides buttons by their position
      // (separators not counted), so the order is fixed.
      {IDR_MAINFRAME,
       {{ID_FILE_NEW},
        {ID_FILE_OPEN},
        {ID_FILE_SAVE_AS},
        kSeparator,
        {ID_EDIT_UNDO},
        {ID_EDIT_REDO},
        kSeparator,
        {32869},
        {32785},
        {32786},
        {32787},
        {32993},
        kSeparator,
        {32922},
        {1236},
        kSeparator,
        {32975}}},
      // "Measure": the measurement tools and the calibration list.
      {IDR_MEASURE_BAR,
       {{32969},    kSeparator, {32961}, {32995}, {32996},
        {32962},    {32966},    {32965}, {32997}, {32998},
        {32964},    {32967},    {32973}, {32968}, {32985},
        kSeparator, {32970},    {32971}, {32978}, {IDR_CALIBRATE_LIST, IDR_CALIBRATE_LIST}}},
      // "Image": the common image operations (hidden at start).
      {IDR_IMAGE_BAR,
       {{32774},
        {32775},
        {32855},
        {32856},
        kSeparator,
        {32777},
        {32778},
        {32848},
        kSeparator,
        {32920},
        {32799},
        {32808}}},
      // The USB camera window.
      {IDR_CAMERA_BAR,
       {{32979},      {6003},  {1231, 1231}, kSeparator, {1230, 1230}, {1234, 1234}, kSeparator,
        {1261, 1261}, {32927}, {32940},      {32928},    kSeparator,   {32983},      {32984},
        {32985},      {32986}, kSeparator,   {32938},    {32930},      {284, 284}}},
      // The video-device camera window.
      {IDR_DSCAMERA_BAR,
       {{32979},
        {1230, 1230},
        {1234, 1234},
        kSeparator,
        {32983},
        {32984},
        kSeparator,
        {33003},
        {33004}}},
  };
  return bars;
}

}  // namespace

const std::vector<ToolBarButton>* FindToolBar(UINT id) {
  const auto& bars = ToolBars();
  auto it = bars.find(id);
  return it == bars.end() ? nullptr : &it->second;
}

}  // namespace ui::res
