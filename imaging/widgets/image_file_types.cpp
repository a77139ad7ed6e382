/*
 * Answers questions about image formats from one constant table whose row order is also the filter
 * order of the file dialogs. Lookups by format id scan every row, while dialog positions count
 * only the rows enabled for opening or saving, so an index must be converted with the same open
 * flag its filter list was built with. The lookups by file name and extension use lists of their
 * own, which a new format must join too.
 */
#include "imaging/widgets/image_file_types.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace imaging {
namespace {

// Ids do not follow the row order (15 stands before 14), so rows are found by their format field,
// not by subscript.
constexpr std::array<ImageFileType, 16> kTable{{
    {-1, true, true, "Supported files",
     "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;*.emf;*.j2k;*.jp2;"
     "*.jbg;*.j2c;*.jpc;*.pgx;*.pnm;*.pgm;*.ppm;*.ras"},
    {1, true, true, "BMP files", "*.bmp"},
    {2, true, true, "GIF files", "*.gif"},
    {3, true, true, "JPG files", "*.jpg;*.jpeg"},
    {4, true, true, "PNG files", "*.png"},
    {5, true, true, "ICO CUR files", "*.ico;*.cur"},
    {6, true, true, "TIF files", "*.tif;*.tiff"},
    {7, true, true, "TGA files", "*.tga"},
    {8, true, true, "PCX files", "*.pcx"},
    {9, true, true, "WBMP files", "*.wbmp"},
    {10, true, false, "WMF EMF files", "*.wmf;*.emf"},
    {11, true, true, "JP2 files", "*.j2k;*.jp2"},
    {12, true, true, "JPC files", "*.j2c;*.jpc"},
    {13, true, true, "PGX files", "*.pgx"},
    {15, true, true, "RAS files", "*.ras"},
    {14, true, true, "PNM files", "*.pnm;*.pgm;*.ppm"},
}};

const ImageFileType* Row(int format) {
  // Bound by reference, since the address returned must be that of the static row, not of a loop
  // copy.
  for (const auto& row : kTable) {
    if (row.format == format)
      return &row;
  }
  return nullptr;
}

bool Enabled(const ImageFileType& row, bool open) {
  return open ? row.open : row.save;
}

QString Text(std::string_view s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Only the name is lowered, so the suffix must already be lower-case. The cast keeps negative char
// values out of tolower, where they are undefined.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size())
    return false;
  const auto tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

std::span<const ImageFileType> ImageFileTypeTable() {
  return kTable;
}

// Disabled rows take no position: format 11 is at 11 for opening but at 10 for saving, because the
// WMF EMF row before it cannot be saved.
int FilterIndexOfType(int format, bool open) {
  int index = 0;
  for (const auto& row : kTable) {
    if (!Enabled(row, open))
      continue;
    if (row.format == format)
      return index;
    ++index;
  }
  return -1;
}

// Inverse of FilterIndexOfType for the same flag. Index 0 also yields -1, the id of the "Supported
// files" row, just as an index out of range does.
int TypeOfFilterIndex(int index, bool open) {
  if (index < 0)
    return -1;
  int position = 0;
  for (const auto& row : kTable) {
    if (!Enabled(row, open))
      continue;
    if (position == index)
      return row.format;
    ++position;
  }
  return -1;
}

QString GetTypeExtensions(int format) {
  const auto* row = Row(format);
  return row ? Text(row->pattern) : QString();
}

QString GetTypeDescription(int format) {
  const auto* row = Row(format);
  return row ? Text(row->description) : QString();
}

bool CanSaveType(int format) {
  const auto* row = Row(format);
  return row != nullptr && row->save;
}

QString BuildFileFilter(bool open) {
  QString filter;
  for (const auto& row : kTable) {
    if (!Enabled(row, open))
      continue;
    // The NULs are added as QChar because one inside a C string literal would end the text there.
    filter += Text(row.description) + QChar(u'\0') + Text(row.pattern) + QChar(u'\0');
  }
  return filter;
}

std::vector<std::pair<QString, QString>> FileDialogFilters(bool open) {
  std::vector<std::pair<QString, QString>> filters;
  for (const auto& row : kTable) {
    if (Enabled(row, open))
      filters.emplace_back(Text(row.description), Text(row.pattern));
  }
  return filters;
}

QString DefaultExtension(int format) {
  const auto* row = Row(format);
  if (row == nullptr)
    return {};
  // The whole first extension: cutting "*.wbmp" to three letters would save
  // WBMP pictures as ".wbm".
  std::string_view pattern = row->pattern;
  if (pattern.starts_with("*."))
    pattern.remove_prefix(2);
  // With a single pattern find gives npos, and substr then takes all the rest; "jpg;*.jpeg" is cut
  // to "jpg".
  return Text(pattern.substr(0, pattern.find(';')));
}

int ImageTypeFromFileName(std::string_view name) {
  struct Suffix {
    std::string_view text;
    int format;
  };
  // Order matters: "wbmp" must be seen before "bmp", which it ends with.
  static constexpr Suffix kSuffixes[] = {
      {"wbmp", 9}, {"bmp", 1},  {"gif", 2},  {"jpg", 3},  {"jpeg", 3}, {"png", 4},
      {"ico", 5},  {"tif", 6},  {"tiff", 6}, {"tga", 7},  {"pcx", 8},  {"wmf", 10},
      {"emf", 10}, {"j2k", 11}, {"jp2", 11}, {"j2c", 12}, {"jpc", 12}, {"pgx", 13},
      {"ras", 15}, {"pnm", 14}, {"pgm", 14}, {"ppm", 14}, {"avi", 17},
  };
  for (const auto& suffix : kSuffixes) {
    if (EndsWithNoCase(name, suffix.text))
      return suffix.format;
  }
  // Unlike the -1 of the filter functions, 0 means unknown here, and no table row has that id.
  return 0;
}

QString GetFileExtension(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : path.mid(dot + 1);
}

// Compares whole strings, so unlike the suffix search the order of entries does not matter; "JPG"
// gives 0 unless the caller lowers it first.
int FormatFromExtension(const QString& extension) {
  static const std::pair<const char*, int> kExtensions[] = {
      {"bmp", 1},  {"jpg", 3},  {"jpeg", 3}, {"gif", 2},  {"png", 4},  {"ico", 5},
      {"tiff", 6}, {"tif", 6},  {"tga", 7},  {"pcx", 8},  {"wbmp", 9}, {"wmf", 10},
      {"emf", 10}, {"jp2", 11}, {"j2k", 11}, {"jpc", 12}, {"j2c", 12}, {"pgx", 13},
      {"ras", 15}, {"pnm", 14}, {"pgm", 14}, {"ppm", 14},
  };
  for (const auto& [text, format] : kExtensions) {
    if (extension == QLatin1String(text))
      return format;
  }
  return 0;
}

}  // namespace imaging
