// The image file types of every file dialog: one row per format of the image
// kit, in the order the dialogs list their filters, with whether the format
// can be opened and saved.
#pragma once

#include <QString>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace imaging {

struct ImageFileType {
  int format;  // the kit's format id; -1 for "Supported files"
  bool open;
  bool save;
  std::string_view description;
  std::string_view pattern;  // "*.jpg;*.jpeg"
};

std::span<const ImageFileType> ImageFileTypeTable();

// 0-based position of the format among the rows enabled for open (or save);
// -1 when absent.
int FilterIndexOfType(int format, bool open);
// The format of the row at that position among the enabled rows; -1 if none.
int TypeOfFilterIndex(int index, bool open);
QString GetTypeExtensions(int format);
QString GetTypeDescription(int format);
bool CanSaveType(int format);
// Description, NUL, pattern, NUL for each enabled row in table order.
QString BuildFileFilter(bool open);
// The enabled rows as {description, pattern} pairs, for the dialog service.
std::vector<std::pair<QString, QString>> FileDialogFilters(bool open);
// The default extension of a format: the letters after "*." of its pattern
// up to the first ';' ("jpg", "wbmp"; "bmp" for -1); empty without a row.
QString DefaultExtension(int format);

// The format of a file name by its last three or four characters, without
// regard to case ("wbmp" before "bmp", "jpeg", "tiff"); 17 for "avi"; 0 for
// anything else. The name is not split at a dot.
int ImageTypeFromFileName(std::string_view file_name);

// The text after the last '.' of a path ("" without one); a dot in a folder
// name counts too.
QString GetFileExtension(const QString& path);
// The format of a lower-case extension, exactly as documents open and save by
// name ("jpg" or "jpeg" 3, "tif" or "tiff" 6 ...); 0 for any other, which lets
// the kit detect the format when reading.
int FormatFromExtension(const QString& extension);

}  // namespace imaging
