/*
 * Looks up the program's texts by numeric id in one hash map that is built on first use and not
 * changed afterwards. LoadString copies an entry out as a QString, and the prompt and tooltip
 * functions call it and cut its result at the first line break. An unknown id gives an empty
 * string rather than an error, so HasString is the way to ask whether an entry exists.
 */
#include "ui/resources/string_table.h"

#include <string_view>
#include <unordered_map>

#include "ui/resources/resource_ids.h"

namespace ui::res {
namespace {

// The views point at string literals, which live as long as the program, so nothing here owns
// text. Named constants and plain numbers share one id space: 233 is also IDR_CALIBRATE_LIST, for
// example. Check both forms before adding an entry, because a repeated id still compiles, only one
// of the two texts is kept, and the standard doesn't say which.
const std::unordered_map<UINT, std::string_view>& Table() {
  static const std::unordered_map<UINT, std::string_view> table{
      // The framework's own texts.
      {kStrIdleMessage, "Ready"},
      {kStrUntitled, "Untitled"},
      {kStrSaveFile, "Save As"},
      {kStrSaveFileCopy, "Save a Copy As"},
      {kStrAskToSave, "Save changes to %1?"},
      {kStrRecentFileEmpty, "Recent File"},
      {kStrAllCommands, "All Commands"},
      {kStrBuiltInMenus, "Built-in Menus"},
      {kStrNewMenu, "New Menu"},
      {kStrCustomize, "Customize"},
      {kStrPrintFailed, "The printer could not be started."},
      {kStrCameraNotOpened, "The camera could not be opened."},
      {kStrParseInt, "Please enter an integer."},
      {kStrParseReal, "Please enter a number."},
      {kStrParseIntRange, "Please enter an integer between %1 and %2."},
      {kStrParseRealRange, "Please enter a number between %1 and %2."},
      {kStrParseByte, "Please enter an integer between 0 and 255."},
      {kStrParseUInt, "Please enter a positive integer."},
      {kStrFlatfixNotStarted,
       "The background-correction tool Flatfix could not be started. The camera starts again."},
      {ID_VIEW_CUSTOMIZE, "Customize the toolbars\nCustomize"},
      // The program's texts. Ids that mean one command in the camera windows
      // and another in the image windows (32985, 32994 to 32998), and the
      // video-device window's 33003 and 33004, have no entry: their frames
      // set the prompts.
      {IDR_MAINFRAME, "Orvex"},
      {IDR_QVVIEWTYPE, "\nOrvex\nOrvex"},
      {1230, "Camera Snap\nSnap"},
      {233, "Calibrate Table\nCalibrate Table"},
      {1231, "Camera Resolution\nResolution"},
      {1232, "H Ruler\nRuler"},
      {1233, "W Ruler\nRuler"},
      {1235, "Folder"},
      {1237, "Standard"},
      {1238, "Measure"},
      {1239, "Image"},
      {1240, "Undo"},
      {1241, "Orvex7.pdf"},
      {1242, "Frame Count: "},
      {1244, "Camera Exposure\nSet Time"},
      {1245, "Camera Exposure\nExposure"},
      {1246, "Camera Record\nStart Record"},
      {1247, "Camera Record\nStop Record"},
      {1248, "Auto-Exposure"},
      {1249, "Main"},
      {1250, "Image Adjust"},
      {1251, "Parameter"},
      {1252, "Set Minute"},
      {1253, "Set Second"},
      {1254, "Set MillSecond"},
      {1255, "Snap"},
      {1256, "Video"},
      {1234, "Camera Record\nRecord"},
      {1257, "Orvex is running!"},
      {1258, "Start Page, Cannot close!"},
      {1259, "Video"},
      {1261, "Camera Auto White Balance\nAuto WB"},
      {284, "Camera Cross\nCross"},
      {6003, "Camera Preview\nPreview"},
      {32927, "Camera Area White Balance\nArea WB"},
      {32928, "Camera Exposure\nExposure"},
      {32930, "Camera Property\nProperty"},
      {32938, "Camera Back Correction\nBK Correction"},
      {32940, "Camera Black Balance\nB.Balance"},
      {32979, "Camera Toolbar\nToolbar"},
      {32983, "Camera Cut\nCut"},
      {32984, "Camera Restore\nRestore"},
      {32986, "Camera Image Size\nImage Size"},
      {32993, "Zoom\nZoom"},
      {32981, "Attention"},
      {32982, "Do you want to delete the image?"},
      {32922, "Camera Preview\n Long Exposure"},
      {ID_INDICATOR_CAPS, "CAP"},
      {ID_INDICATOR_NUM, "NUM"},
      {ID_INDICATOR_SCRL, "SCRL"},
      {59142, " "},
      {59143, "                            "},
      {59144, "        "},
      {59145, "                            "},
      {61446, "Resolution"},
      {61447, "Set"},
      {61448, "Update"},
      {61449, "Set time"},
      {61450, "Update time"},
      {61451, "This path can't save image!"},
      {61453, "Step1:Move the sample out of the view, then click the button of balance"},
      {61454, "Step2:Move the sample back , then click the button of finish"},
      {61455, "Orvex"},
      {61456, "Vq"},
      {61457, "Color  Camera"},
      {61458, "Monochrome Camera"},
      {61459, "No Camera!"},
      {61460, "Open the file of help failed!"},
      {61461, "Krx-1.31 Color"},
      {61462, "Krx-1.31 CHS"},
  };
  return table;
}

}  // namespace

// Returns the whole entry with its line break still in it: 1230 gives "Camera Snap\nSnap". Callers
// that need one half use CommandPrompt or CommandTooltip.
QString LoadString(UINT id) {
  const auto& table = Table();
  auto it = table.find(id);
  if (it == table.end())
    return {};
  // The length is passed along because a string_view doesn't promise a terminating zero.
  return QString::fromUtf8(it->second.data(), static_cast<qsizetype>(it->second.size()));
}

bool HasString(UINT id) {
  return Table().contains(id);
}

// Takes field 0 of the text split at line breaks, so 1230 gives "Camera Snap". A text without a
// break comes back whole, and one that starts with a break, like that of IDR_QVVIEWTYPE, gives an
// empty prompt.
QString CommandPrompt(UINT id) {
  return LoadString(id).section(QLatin1Char('\n'), 0, 0);
}

// For 1230 the break is at position 11, so the result starts at 12: "Snap". Only the first break
// counts; later ones stay in the result, as do leading spaces, so 32922 gives " Long Exposure".
QString CommandTooltip(UINT id) {
  const QString text = LoadString(id);
  const qsizetype br = text.indexOf(QLatin1Char('\n'));
  return br < 0 ? text : text.mid(br + 1);
}

}  // namespace ui::res
