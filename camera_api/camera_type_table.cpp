/*
 * Keeps one constant row per known camera id and answers two questions from the rows: which row
 * belongs to an id, and which id a USB vendor and product pair stands for. Rows do not own their
 * lists; they hold spans onto the arrays defined first, so editing an array changes every row that
 * refers to it. The rows stay in ascending id order, checked at compile time, because the lookup
 * by id is a binary search. Nothing here is written at run time, so lookups need no lock.
 */
#include "camera_api/camera_type_table.h"

#include <algorithm>
#include <array>

namespace camera_api {
namespace {

// Resolution lists. The blanks at the end of some entries are part of the text
// the host shows and matches on.
constexpr std::array<const char*, 1> kVideoDevice{"Support Camera"};
constexpr std::array<const char*, 5> kXew{"3488*2616", "1600*1200", "1280*960", "800*600",
                                          "640*480"};
// Shared by ids 3 and 18.
constexpr std::array<const char*, 4> kXav{"2592*1944", "1280*960", "1024*768", "640*480"};
constexpr std::array<const char*, 3> kXep{"2048*1536", "1024*768", "640*480"};
constexpr std::array<const char*, 1> k1280x1024{"1280*1024"};
// Shared by ids 10, 11, 12, 13 and 23.
constexpr std::array<const char*, 1> k1360x1024{"1360*1024"};
// Id 14 preselects index 1, which is "2048*1536 " with its trailing blank.
constexpr std::array<const char*, 5> kXir{"320*240 ", "2048*1536 ", "1024*768_BIN", "512*384_BIN",
                                          "800*500 ROI"};
constexpr std::array<const char*, 3> kXofII{"1360*1024", "680*512", "340*256"};
constexpr std::array<const char*, 4> kXomII{"1360*1024", "680*512 2*2Bin", "452*340 3*3Bin",
                                            "340*256 4*4Bin"};
constexpr std::array<const char*, 2> kXos{"3032*2016", "1516*1008"};
constexpr std::array<const char*, 1> k1600x1200{"1600*1200"};
constexpr std::array<const char*, 3> kXut{"3264*2448", "1956*1467", "640*480"};
constexpr std::array<const char*, 5> kXiz{"3664*2748", "1600*1200", "1280*960", "800*600",
                                          "640*480"};
constexpr std::array<const char*, 4> kXyl{"2568*1954", "1024*768", "1280*960 2X2Bin",
                                          "640*480 4X4Bin"};
// Not interchangeable with kXav: the smaller sizes are spelled with " X " here, and the host
// matches on the text.
constexpr std::array<const char*, 4> kXavC{"2592*1944", "1280 X 960", "1024 X 768", "640 X 480"};
constexpr std::array<const char*, 2> kXab{"1276*1038", "664*512Bin"};
// Ids 32, 33 and 37 use this list and preselect index 1, "680*512 2*2Bin". Only the last entry
// sets it apart from kXomIIBW.
constexpr std::array<const char*, 3> kBw250{"1360*1024", "680*512 2*2Bin", "340*250 4*4Bin"};
constexpr std::array<const char*, 3> kXecC{"1280*1024", "640*480", "320*240 "};
constexpr std::array<const char*, 3> kXomIIBW{"1360*1024", "680*512 2*2Bin", "340*256 4*4Bin"};

// USB vendor:product pairs.
constexpr std::array<UsbIdPair, 6> kUsbVideoDevices{{{0x093A, 0x2468},
                                                     {0x0AC8, 0x3420},
                                                     {0x1578, 0x800C},
                                                     {0x17EF, 0x4811},
                                                     {0xEB1A, 0x2571},
                                                     {0xEB1A, 0x2761}}};
// The number in each of these names is the id of the row that uses the array. Ids without an array
// take kNoUsb in the table, or have no row.
constexpr std::array<UsbIdPair, 1> kUsb1{{{0x0547, 0x5911}}};
constexpr std::array<UsbIdPair, 1> kUsb2{{{0x0547, 0x4D88}}};
constexpr std::array<UsbIdPair, 1> kUsb3{{{0x0547, 0x4D35}}};
// Two vendor ids with the same product id: either pair is reported as id 4.
constexpr std::array<UsbIdPair, 2> kUsb4{{{0x0546, 0x4D33}, {0x0547, 0x4D33}}};
constexpr std::array<UsbIdPair, 1> kUsb5{{{0x0547, 0xE013}}};
constexpr std::array<UsbIdPair, 1> kUsb6{{{0x0547, 0xE014}}};
constexpr std::array<UsbIdPair, 1> kUsb7{{{0xEB1A, 0x2750}}};
constexpr std::array<UsbIdPair, 1> kUsb8{{{0x0547, 0x6131}}};
constexpr std::array<UsbIdPair, 1> kUsb9{{{0x0547, 0x4454}}};
constexpr std::array<UsbIdPair, 1> kUsb10{{{0x04B4, 0x3001}}};
constexpr std::array<UsbIdPair, 1> kUsb11{{{0x04B4, 0x3002}}};
constexpr std::array<UsbIdPair, 1> kUsb12{{{0x0547, 0x5943}}};
constexpr std::array<UsbIdPair, 1> kUsb14{{{0x0547, 0x9310}}};
constexpr std::array<UsbIdPair, 1> kUsb15{{{0x0547, 0x7413}}};
constexpr std::array<UsbIdPair, 1> kUsb16{{{0x0547, 0x30A3}}};
constexpr std::array<UsbIdPair, 1> kUsb17{{{0x0547, 0x45B1}}};
constexpr std::array<UsbIdPair, 1> kUsb21{{{0x0547, 0xD610}}};
constexpr std::array<UsbIdPair, 1> kUsb24{{{0x0547, 0xB210}}};
constexpr std::array<UsbIdPair, 1> kUsb25{{{0x0547, 0xA801}}};
constexpr std::array<UsbIdPair, 1> kUsb26{{{0x04B4, 0x2121}}};
constexpr std::array<UsbIdPair, 1> kUsb27{{{0x0547, 0x92A0}}};
constexpr std::array<UsbIdPair, 1> kUsb28{{{0x0547, 0xC003}}};
constexpr std::array<UsbIdPair, 1> kUsb29{{{0x0547, 0xD001}}};
constexpr std::array<UsbIdPair, 1> kUsb30{{{0x0547, 0xC004}}};
constexpr std::array<UsbIdPair, 1> kUsb31{{{0x0547, 0xC005}}};
constexpr std::array<UsbIdPair, 1> kUsb34{{{0x0547, 0xC007}}};
constexpr std::array<UsbIdPair, 1> kUsb35{{{0x0547, 0xC008}}};
constexpr std::array<UsbIdPair, 1> kUsb36{{{0x0547, 0xD006}}};
constexpr std::array<UsbIdPair, 1> kUsb37{{{0x0547, 0xD004}}};

constexpr std::span<const char* const> kNoResolutions{};
// An empty span makes the USB scan pass over the row, so ids 13, 18, 23, 32 and 33 are never found
// by CameraIdForUsbDevice and can only be chosen by id.
constexpr std::span<const UsbIdPair> kNoUsb{};

// A device that is recognised on USB but has no driver.
constexpr CameraType Driverless(int id, bool flip, std::span<const UsbIdPair> usb) {
  // The null display name makes HasModel() false, and the null library and prefix make the driver
  // loader leave such an id on its "no device" binding. Only the id, the flip flag and the USB
  // pairs carry information.
  return {id, nullptr, nullptr, nullptr, kNoResolutions, kNoSelection, BAYER_NONE, flip, usb};
}

// Values follow the field order of CameraType. Library and prefix are separate because they need
// not match: id 28 loads libQwXiz.so but looks up names that start with QvXizIICamera. The array
// size must equal the number of rows; a size too large would append zeroed rows with id 0 after id
// 37, which the order check below rejects.
constexpr std::array<CameraType, 35> kTable{{
    {0, "Directshow", nullptr, nullptr, kVideoDevice, kNoSelection, BAYER_NONE, false,
     kUsbVideoDevices},
    {1, "Krx-9.0C", "QvXew", "QvXewCamera", kXew, 0, BAYER_GRBG, false, kUsb1},
    Driverless(2, false, kUsb2),
    {3, "Krx-5.0C", "QvXav", "QvXavCamera", kXav, 0, BAYER_BGGR, false, kUsb3},
    {4, "Krx-3.0C", "QvXep", "QvXepCamera", kXep, 0, BAYER_GRBG, false, kUsb4},
    Driverless(5, true, kUsb5),
    Driverless(6, true, kUsb6),
    Driverless(7, false, kUsb7),
    {8, "Krx-1.31C", "QvXec", "QvXecCamera", k1280x1024, 0, BAYER_GRBG, true, kUsb8},
    Driverless(9, false, kUsb9),
    {10, "Kry-1.4LUvo", "QvXof", "QvXofCamera", k1360x1024, 0, BAYER_NONE, false, kUsb10},
    {11, "Kry-1.4CLUvo", "QvXofC", "QvXofCCamera", k1360x1024, 0, BAYER_BGGR, true, kUsb11},
    {12, "Kry-1.4HUvo", "QvXom", "QvXomCamera", k1360x1024, 0, BAYER_NONE, false, kUsb12},
    {13, "Kry-1.4CHUvo", "QvXomC", "QvXomCCamera", k1360x1024, 0, BAYER_NONE, true, kNoUsb},
    {14, "Kry-3.3Uvo-N", "QvXir", "QvXirCamera", kXir, 1, BAYER_RGGB, true, kUsb14},
    Driverless(15, true, kUsb15),
    {16, "Kry-1.4LUvo-N", "QvXofII", "QvXofIICamera", kXofII, 0, BAYER_NONE, true, kUsb16},
    {17, "Kry-1.4HUvo-N", "QvXomII", "QvXomIICamera", kXomII, 0, BAYER_NONE, true, kUsb17},
    {18, "Krx-5.0 B/W", "QvXavII", "QvXavIICamera", kXav, 0, BAYER_NONE, false, kNoUsb},
    {21, "Kry-6.0 Uvo", "QvXos", "QvXosCamera", kXos, 0, BAYER_RGGB, true, kUsb21},
    {23, "Kry-1.4CHUvo-N", "QvXomIIC", "QvXomIICCamera", k1360x1024, 0, BAYER_BGGR, true, kNoUsb},
    {24, "Kry-2.0", "QvXug", "QvXugCamera", k1600x1200, 0, BAYER_NONE, false, kUsb24},
    {25, "Kry-8.1", "QvXut", "QvXutCamera", kXut, 0, BAYER_RGGB, true, kUsb25},
    {26, "Krx-2.0C", "QvXid", "QvXidCamera", k1600x1200, 0, BAYER_GRBG, false, kUsb26},
    {27, "Krx-10.0C", "QvXiz", "QvXizCamera", kXiz, 0, BAYER_GRBG, false, kUsb27},
    // The host leaves this model's resolution unselected, unlike id 27 with the
    // same list.
    {28, "Krx-10.0C-N", "QwXiz", "QvXizIICamera", kXiz, kNoSelection, BAYER_GRBG, false, kUsb28},
    {29, "Kry-5.0Uvo", "QvXyl", "QvXylCamera", kXyl, 1, BAYER_GRBG, false, kUsb29},
    {30, "Krx-5.0C-N", "QwXav", "QvXavCCamera", kXavC, 1, BAYER_RGGB, false, kUsb30},
    {31, "Xunova", "QvXab", "QvXabIICamera", kXab, 1, BAYER_GRBG, false, kUsb31},
    {32, "Kry-Xof", "QwXof", "QvXofBWCamera", kBw250, 1, BAYER_NONE, false, kNoUsb},
    {33, "Kry-Xom", "QwXom", "QvXomBWCamera", kBw250, 1, BAYER_NONE, false, kNoUsb},
    {34, "Krx-3.0C", "QwXep", "QvXepCCamera", kXep, 0, BAYER_RGGB, false, kUsb34},
    {35, "Krx-1.31C", "QwXec", "QvXecCCamera", kXecC, 0, BAYER_RGGB, true, kUsb35},
    {36, "Kry-1.4HUvo-N", "QwXomII", "QvXomIIBWCamera", kXomIIBW, 0, BAYER_NONE, true, kUsb36},
    {37, "Kry-XofIIBW", "QwXofII", "QvXofIIBWCamera", kBw250, 1, BAYER_NONE, false, kUsb37},
}};

// Equal neighbours pass this check, so a duplicated id would still compile, and FindCameraType
// would then return only the first of the two rows.
static_assert(std::ranges::is_sorted(kTable, {}, &CameraType::id));

}  // namespace

// The span views static storage, so it and pointers to its rows stay valid for the life of the
// library.
std::span<const CameraType> CameraTypeTable() {
  return kTable;
}

const CameraType* FindCameraType(int id) {
  // Finds the first row whose id is not below the one asked for, which need not be the same id: 19
  // lands on row 21, and -1 lands on row 0.
  const auto* row = std::ranges::lower_bound(kTable, id, {}, &CameraType::id);
  // The end test must come first, since an id above 37 leaves no row to read. The equality test
  // then turns near hits such as 19 into null.
  return row != kTable.end() && row->id == id ? row : nullptr;
}

// Scans rows in id order, so a pair listed twice would go to the lower id. The result can be an id
// without a driver: 0x0547, 0x4D88 gives 2, whose HasModel() is false, so a caller that needs a
// model has to check the row.
int CameraIdForUsbDevice(std::uint16_t vendor_id, std::uint16_t product_id) {
  for (const CameraType& row : kTable) {
    for (const UsbIdPair& pair : row.usb_ids) {
      // Both halves must match, because many rows share vendor 0x0547, and 0xEB1A occurs under
      // both id 0 and id 7.
      if (pair.vendor_id == vendor_id && pair.product_id == product_id)
        return row.id;
    }
  }
  return kNoCamera;
}

}  // namespace camera_api
