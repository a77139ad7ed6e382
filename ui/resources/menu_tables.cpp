/*
 * Builds the program's menus as trees of items under numeric ids and answers three questions about
 * them: which menu an id has, what text a command carries, and which commands exist at all. Small
 * builder functions return items, popups or whole item lists by value, and larger menus are put
 * together from them. Menus() runs the builders on its first call and keeps the result in one
 * constant table that all the lookups share. The lookups by command walk the trees depth first, so
 * the order of items decides both what is displayed and which of two equal numbers is found first.
 */
#include "ui/resources/menu_tables.h"

#include <algorithm>
#include <unordered_map>

#include "ui/resources/resource_ids.h"

namespace ui::res {
namespace {

// The text is passed on as a view, not as a string of its own, so it has to outlive the table; the
// callers here pass literals. In the text, "&" marks the mnemonic and the part after the tab is
// only the displayed key. The key itself is bound in FindAccelerators(), so changing a shortcut
// means changing both places.
MenuItem Item(UINT id, std::string_view text) {
  return MenuItem{id, text, {}};
}
// A popup gets id 0 because it runs no command itself; searches look at its items instead.
MenuItem Popup(std::string_view text, std::vector<MenuItem> items) {
  return MenuItem{0, text, std::move(items)};
}

// Items appear in the order they are pushed. Without a document the menu lacks five entries:
// Close, Save, Save As, Print and Print Preview. They are added in two separate blocks because
// they belong at two different places in the menu.
std::vector<MenuItem> FileMenu(bool with_document) {
  std::vector<MenuItem> items{Item(ID_FILE_NEW, "&New\tCtrl+N"),
                              Item(ID_FILE_OPEN, "&Open...\tCtrl+O")};
  if (with_document) {
    items.push_back(Item(ID_FILE_CLOSE, "&Close"));
    items.push_back(Item(ID_FILE_SAVE, "&Save\tCtrl+S"));
    items.push_back(Item(ID_FILE_SAVE_AS, "Save &As..."));
  }
  items.push_back(Item(32791, "Close All"));
  items.push_back(Separator());
  items.push_back(Item(32789, "Capture..."));
  items.push_back(Item(32862, "Download from URL ..."));
  items.push_back(Item(32824, "Select Source..."));
  items.push_back(Item(32825, "Acquire from Twain source"));
  items.push_back(Separator());
  if (with_document) {
    items.push_back(Item(ID_FILE_PRINT, "&Print...\tCtrl+P"));
    items.push_back(Item(ID_FILE_PRINT_PREVIEW, "Print Pre&view"));
  }
  items.push_back(Item(ID_FILE_PRINT_SETUP, "P&rint Setup..."));
  items.push_back(Separator());
  items.push_back(Item(ID_FILE_MRU_FILE1, "Recent File"));
  items.push_back(Separator());
  items.push_back(Item(ID_APP_EXIT, "E&xit"));
  return items;
}

// The starting list ends with a separator and the document block ends with one of its own, so
// Histogram follows exactly one separator in either form.
std::vector<MenuItem> ViewMenu(bool with_document) {
  std::vector<MenuItem> items{Item(ID_VIEW_TOOLBAR, "&Toolbar"),
                              Item(ID_VIEW_STATUS_BAR, "&Status Bar"), Separator()};
  if (with_document) {
    items.push_back(Item(32771, "Str&etch mode"));
    items.push_back(Item(32919, "Smooth"));
    items.push_back(Separator());
    // The displayed key is just one of those bound: 32786 also answers to Ctrl and plus, and 32787
    // to Ctrl and minus.
    items.push_back(Item(32786, "Zoom In\t+"));
    items.push_back(Item(32787, "Zoom Out\t-"));
    items.push_back(Item(32788, "Normal Viewing (1:1)\t/"));
    items.push_back(Item(32785, "Magnifier"));
    items.push_back(Separator());
  }
  items.push_back(Item(32876, "Histogram"));
  items.push_back(Item(32872, "Full Screen"));
  items.push_back(Separator());
  items.push_back(Popup("Menu Style", {Item(32846, "Default"), Item(32847, "XP")}));
  items.push_back(Item(ID_VIEW_CUSTOMIZE, "Customize..."));
  return items;
}

MenuItem CameraMenu() {
  return Popup("&Camera", {Item(32922, "Long Exposure")});
}

MenuItem SamplesMenu() {
  return Popup("&Samples",
               {Item(32773, "Load Bitmap Resource"), Item(32780, "Load Jpeg Resource"),
                Item(32781, "Load Icon Resource"), Item(32782, "Load Gif Resource"),
                Item(32783, "Load Png Resource"), Item(32790, "Load Tif Resource"), Separator(),
                Item(32857, "Orvex Save MultiPageTIFF"), Item(32861, "Orvex Save Animated GIF"),
                Item(32910, "Orvex CreateFromArray")});
}

MenuItem HelpMenu() {
  return Popup("&Help",
               {Item(32975, "Help..."), Separator(), Item(ID_APP_ABOUT, "&About Orvex...")});
}

// Used by the document's Channels menu and by the context menu's Filters popup. Each call builds a
// separate copy, but an edit here reaches both.
MenuItem SplitMenu() {
  return Popup("Split", {Item(32800, "Split to RGB"), Item(32802, "Split to HSL"),
                         Item(32801, "Split to YUV"), Item(32881, "Split to YIQ"),
                         Item(32882, "Split to XYZ"), Item(32887, "Split to CMYK")});
}

MenuItem LinearMenu() {
  return Popup("Linear", {Item(32813, "Blur"), Item(32814, "Soften"), Item(32896, "Gaussian 3x3"),
                          Item(32897, "Gaussian 5x5"), Item(32815, "Sharpen"), Item(32816, "Edge"),
                          Item(32812, "Emboss")});
}

// "Edge" here is 32914, while LinearMenu() has an "Edge" with number 32816. They are two commands
// with the same caption, so only the number tells them apart.
MenuItem NonLinearMenu() {
  return Popup("Non Linear", {Item(32865, "Add Noise"), Item(32864, "Median"), Item(32817, "Erode"),
                              Item(32818, "Dilate"), Item(32898, "Contour"), Item(32914, "Edge"),
                              Item(32901, "Jitter")});
}

MenuItem CircleMenu() {
  return Popup("CircleTransform ",
               {Item(32904, "Pinch"), Item(32905, "Punch"), Item(32906, "Twirl"),
                Item(32907, "Cylinder"), Item(32909, "Bathroom")});
}

// The context menu lists the same seven items by itself instead of calling this function, so a
// change has to be made there too to keep the two alike.
MenuItem AlphaMenu() {
  return Popup("Alpha Channel",
               {Item(32851, "Opacity..."), Item(32850, "Remove"), Item(32885, "Split"),
                Item(32854, "Strip"), Item(32852, "Invert"), Item(32853, "Toggle Alpha Palette "),
                Item(32888, "Create from lightness")});
}

MenuItem HistogramMenu() {
  return Popup("Histogram", {Item(32889, "Stretch"), Item(32911, "Stretch1"),
                             Item(32912, "Stretch2"), Item(32890, "Equalize"),
                             Item(32891, "Normalize"), Item(32894, "Log"), Item(32895, "Root")});
}

// Returns bare items, which the caller wraps in its Measure popup. Some numbers mean something
// else in the camera windows: 32995 is a line command here but "Quick WhiteBalance" in the
// drop-down of 1261. A number alone therefore does not identify a command without knowing its
// menu.
std::vector<MenuItem> MeasureItems() {
  return {Item(32959, "Calibrate"),
          Item(233, "Calibrate Table"),
          Separator(),
          Item(32969, "Select"),
          Popup("Line", {Item(32961, "Line (Normal)"), Item(32995, "Parallen"),
                         Item(32996, "Perpendicular")}),
          Item(32962, "Rectangle"),
          Popup("Circle", {Item(32966, "Two Point Circle"), Item(32965, "Three Point Circle"),
                           Item(32997, "Diameter Circle"), Item(32998, "Concentric Circle")}),
          Item(32964, "Polygon"),
          Item(32967, "Angle"),
          Item(32973, "Count"),
          Item(32968, "Remark"),
          Item(32985, "Arc"),
          Item(32992, "Precision"),
          Item(32970, "Delete"),
          Separator(),
          Item(32971, "Measure Table"),
          Item(32972, "Keep Current Measure"),
          Item(32978, "Show Scale Line")};
}

std::vector<MenuItem> MainMenu() {
  return {Popup("&File", FileMenu(false)),
          Popup("&Edit", {Item(ID_EDIT_PASTE, "&Paste\tCtrl+V")}),
          Popup("&View", ViewMenu(false)),
          CameraMenu(),
          SamplesMenu(),
          HelpMenu()};
}

// The order of the popups is their order in the menu. Every command of MainMenu() is here as well,
// so a search that starts with this menu finds those commands here.
std::vector<MenuItem> DocumentMenu() {
  return {
      Popup("&File", FileMenu(true)),
      Popup("&Edit", {Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"), Item(ID_EDIT_REDO, "Redo\tCtrl+Y"),
                      Separator(), Item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
                      Item(ID_EDIT_PASTE, "&Paste\tCtrl+V"), Item(32776, "Duplicate\tCtrl+D"),
                      Separator(), Item(1236, "Del"), Separator(), Item(32797, "Options...")}),
      Popup("&View", ViewMenu(true)),
      Popup("&Image", {Item(32774, "Mirror"),
                       Item(32775, "Flip"),
                       Item(32855, "Rotate Left"),
                       Item(32856, "Rotate Right"),
                       Item(32779, "Rotate..."),
                       Separator(),
                       Item(32794, "Resample..."),
                       Item(32915, "Skew..."),
                       Item(32848, "Crop"),
                       Item(32772, "&Ellipse transform"),
                       Separator(),
                       Item(32777, "Negative"),
                       Item(32778, "Gray Scale"),
                       Item(32795, "Decrease Bpp..."),
                       Item(32796, "Increase Bpp..."),
                       Item(32798, "Dither..."),
                       Item(32877, "Palette"),
                       Separator(),
                       Item(32792, "Set Transparency... (click)"),
                       Item(32793, "Remove Transparency"),
                       AlphaMenu()}),
      Popup("C&olors", {Item(32920, "Light/Contrast/Gamma"), Item(32809, "Lighten"),
                        Item(32810, "Darken"), Item(32811, "More Contrast"),
                        Item(32900, "Less Contrast"), Separator(), Item(32799, "Threshold..."),
                        Item(32808, "Colorize..."), Item(32803, "Pseudo Colors"), HistogramMenu()}),
      Popup("Fi&lters", {LinearMenu(), NonLinearMenu(), CircleMenu(), Separator(),
                         Item(32883, "Repair..."), Item(32918, "JPEG compression ...")}),
      Popup("&Channels", {SplitMenu(), Item(32879, "Combine ..."), Item(32880, "FFT..."),
                          Item(32903, "Mix ...")}),
      Popup("&Tools", {Item(32869, "Move"), Item(32871, "Select"), Item(32874, "Zoom"),
                       Item(32886, "Text"), Item(32916, "Tracker")}),
      Popup("&Measure", MeasureItems()),
      CameraMenu(),
      SamplesMenu(),
      Popup("&Window", {Item(ID_WINDOW_CASCADE, "&Cascade"), Item(ID_WINDOW_TILE_HORZ, "&Tile"),
                        Item(ID_WINDOW_ARRANGE, "&Arrange Icons")}),
      HelpMenu()};
}

// The items sit inside one outer popup, so the list has a single top-level entry. The commands are
// all in DocumentMenu() too but grouped differently: Threshold, for example, is under Colors there
// and under Filters here.
std::vector<MenuItem> ViewContextMenu() {
  return {Popup(
      "Context",
      {Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"),
       Item(ID_EDIT_REDO, "Redo\tCtrl+Y"),
       Item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
       Item(ID_EDIT_PASTE, "&Paste\tCtrl+V"),
       Item(32920, "Light/Contrast/Gamma"),
       Item(32774, "Mirror"),
       Item(32775, "Flip"),
       Item(32777, "Negative"),
       Popup("Filters", {Item(32799, "Threshold..."), Item(32808, "Colorize..."),
                         Item(32803, "Pseudo Colors"), SplitMenu(), Item(32879, "Combine ..."),
                         Item(32880, "FFT..."), Item(32883, "Repair..."), Item(32903, "Mix ...")}),
       LinearMenu(),
       NonLinearMenu(),
       CircleMenu(),
       Item(32779, "Rotate..."),
       Item(32794, "Resample..."),
       Item(32915, "Skew..."),
       Item(32848, "Crop"),
       Item(32792, "Set Transparency... (click)"),
       Item(32793, "Remove Transparency"),
       Popup("Alpha Channel",
             {Item(32851, "Opacity..."), Item(32850, "Remove"), Item(32885, "Split"),
              Item(32854, "Strip"), Item(32852, "Invert"), Item(32853, "Toggle Alpha Palette "),
              Item(32888, "Create from lightness")}),
       Item(32778, "Gray Scale"),
       Item(32798, "Dither...")})};
}

// Built on the first call and constant afterwards, so pointers and text views handed out by the
// lookups stay valid until the program's statics are destroyed. The language makes the first
// call's initialisation happen once even when threads arrive together.
const std::unordered_map<UINT, std::vector<MenuItem>>& Menus() {
  // Each key may appear only once, since the map keeps a single entry per key. Some keys are menu
  // resource ids; others, such as 1230, are the number of the button whose drop-down the menu is,
  // and that number is also an item in the camera bar's list.
  static const std::unordered_map<UINT, std::vector<MenuItem>> menus{
      {IDR_MAINFRAME, MainMenu()},
      {IDR_QVVIEWTYPE, DocumentMenu()},
      {IDR_VIEW_CONTEXT, ViewContextMenu()},
      {IDR_THUMBNAIL_CONTEXT, {Popup("Thumbnail", {Item(32987, "&Delete")})}},
      // The drop-down of the "Calibrate Table" button: its one item expands
      // into the active document's calibrations.
      {IDR_CALIBRATE_LIST, {Popup("List", {Item(32994, "List")})}},
      // The commands the camera windows' bars can show, by the buttons'
      // names, for their Customize dialog.
      {IDR_CAMERA_BAR,
       {Popup("Camera",
              {Item(32979, "Toolbar"), Item(6003, "Preview"), Item(1231, "Resolution"),
               Item(1230, "Snap"), Item(1234, "Record"), Item(1261, "Auto WB"),
               Item(32927, "Area WB"), Item(32940, "B.Balance"), Item(32928, "Exposure"),
               Item(32983, "Cut"), Item(32984, "Restore"), Item(32986, "Image Size"),
               Item(32938, "BK Correction"), Item(32930, "Property"), Item(284, "Cross")})}},
      {IDR_DSCAMERA_BAR,
       {Popup("Camera",
              {Item(32979, "Toolbar"), Item(1230, "Snap"), Item(1234, "Record"), Item(32983, "Cut"),
               Item(32984, "Restore"), Item(33003, "Bin"), Item(33004, "Filter")})}},
      // Drop-down menus of the camera windows' split buttons.
      {284, {Popup("Cross", {Item(33008, "Show"), Item(33009, "Hide")})}},
      {1230, {Popup("Snap", {Item(32999, "Config...")})}},
      {1231, {Popup("Resolution", {Item(33002, "Config...")})}},
      {1234, {Popup("Video", {Item(33001, "Config...")})}},
      {1261,
       {Popup("WhiteBalance",
              {Item(32994, "Wizard WhiteBalance "), Item(32997, "Area WhiteBalance"),
               Item(32998, "Quick BlackBalance"), Item(32995, "Quick WhiteBalance")})}},
  };
  return menus;
}

// Appends to ids without clearing it or removing repeats, so one list can gather several menus.
void Collect(const std::vector<MenuItem>& items, std::vector<UINT>& ids) {
  for (const auto& item : items) {
    // Popups are tested first: only their contents count, never their own id. The remaining items
    // with id 0 carry no command and are skipped.
    if (item.IsPopup()) {
      Collect(item.items, ids);
    } else if (item.id != 0) {
      ids.push_back(item.id);
    }
  }
}

// Returns the first match, going into each popup before moving to the next item, or null. The
// pointer leads into the given list, so that list must outlive it. A popup itself is never a
// match, but id 0 could match an item without a command, so callers must rule it out.
const MenuItem* FindItem(const std::vector<MenuItem>& items, UINT id) {
  for (const auto& item : items) {
    if (item.IsPopup()) {
      if (const auto* found = FindItem(item.items, id))
        return found;
    } else if (item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

// Returns the text as stored, with mnemonic and key, for example "&New\tCtrl+N", or an empty view
// when no menu has the command. The document's menu is asked first, so 32995 gives the measuring
// command's caption and not the white balance one.
std::string_view FindMenuText(UINT id) {
  if (id == 0)
    return {};
  // The results of FindMenu() are dereferenced unchecked, so both ids must keep their entries in
  // Menus().
  for (UINT menu : {IDR_QVVIEWTYPE, IDR_MAINFRAME}) {
    if (const auto* item = FindItem(*FindMenu(menu), id))
      return item->text;
  }
  // The other menus in a fixed order, so the answer does not depend on hashing.
  std::vector<UINT> others;
  for (const auto& [menu, items] : Menus())
    others.push_back(menu);
  // Command 32994 shows why order matters: it is "List" in one menu and "Wizard WhiteBalance " in
  // another, and neither of the two menus searched above has it. The lowest menu id wins.
  std::sort(others.begin(), others.end());
  for (UINT menu : others) {
    if (const auto* item = FindItem(*FindMenu(menu), id))
      return item->text;
  }
  return {};
}

// Returns null for an unknown id. The list belongs to the table, so the caller must not free it.
const std::vector<MenuItem>* FindMenu(UINT id) {
  const auto& menus = Menus();
  auto it = menus.find(id);
  return it == menus.end() ? nullptr : &it->second;
}

std::vector<UINT> AllMenuCommands() {
  std::vector<UINT> ids;
  for (const auto& [id, items] : Menus())
    Collect(items, ids);
  // std::unique drops only neighbouring repeats, so the sort has to come first. Command 1230, for
  // example, is in both camera bars' lists but ends up in the result once. Sorting also hides the
  // map's unspecified order.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace ui::res
