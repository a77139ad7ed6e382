// Opening and saving the document's picture by the file's extension.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "imagekit/ximage.h"
#include "imaging/widgets/image_file_types.h"
#include "imaging/widgets/qvview_doc.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/wait_cursor.h"

namespace {

// File dialog flags of Save As.
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;

// A title with one of these cannot be a file name.
constexpr char16_t kUnsafeTitleCharacters[] = u"#%;/\\";

QByteArray EncodedName(const QString& path) {
  return QFile::encodeName(path);
}

// What a failure says: the file, and the kit's reason.
QString FileFailure(const char* what, const QString& path, const char* reason) {
  return QStringLiteral("%1 %2:\n%3")
      .arg(QLatin1String(what), QDir::toNativeSeparators(path), QString::fromUtf8(reason));
}

}  // namespace

QString CQvViewDoc::GetFileExtension(const QString& path) {
  return imaging::GetFileExtension(path);
}

int CQvViewDoc::FormatFromExtension(const QString& extension) {
  return imaging::FormatFromExtension(extension);
}

bool CQvViewDoc::OnOpenDocument(const QString& path) {
  if (IsBusy())
    return false;
  // An extension the table does not know, or none, lets the kit tell the
  // format from the content.
  const int format = FormatFromExtension(GetFileExtension(path).toLower());
  TimeOperation(0);
  auto image = std::make_unique<CxImage>(EncodedName(path).constData(), static_cast<DWORD>(format));
  TimeOperation(1);
  if (!image->IsValid()) {
    ui::AfxMessageBox(FileFailure("Cannot open", path, image->GetLastError()));
    return false;
  }
  image_ = std::move(image);
  ++generation_;
  // The tab is named before a question or warning about the file comes up
  // in front of it (the path is taken once the open is done).
  SetTitle(QFileInfo(path).fileName());
  UpdateStatusBar();
  UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  // A cut file opens with what could be read; the user must know that the
  // picture is not whole before saving it.
  if (*image_->GetReadWarning() != '\0') {
    ui::AfxMessageBox(
        QStringLiteral("%1 opened only in part:\n%2")
            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(image_->GetReadWarning())));
  }

  FrameSource source;
  source.path = path;
  source.format = static_cast<DWORD>(format);
  source.name = QFileInfo(path).fileName();
  source.frames = image_->GetNumFrames();
  OfferFurtherFrames(source);
  if (image_->GetType() == CXIMAGE_FORMAT_JPG)
    ReadExif(path);
  return true;
}

void CQvViewDoc::ReadExif(const QString& path) {
  std::FILE* file = std::fopen(EncodedName(path).constData(), "rb");
  if (file == nullptr)
    return;
  exif.DecodeExif(file);
  std::fclose(file);
}

bool CQvViewDoc::OnSaveDocument(const QString& path) {
  if (!image_ || IsBusy())
    return false;
  const QString extension = GetFileExtension(path).toLower();
  const int format = FormatFromExtension(extension);
  if (format == 0) {
    const QByteArray reason =
        QStringLiteral("Orvex does not know the file type '%1'").arg(extension).toUtf8();
    ui::AfxMessageBox(FileFailure("Cannot save", path, reason.constData()));
    return false;
  }
  std::unique_ptr<CxImage> burnt;
  if (!BurnMeasureOverlay(burnt))
    return false;
  CxImage& written = burnt ? *burnt : *image_;
  if (format == CXIMAGE_FORMAT_GIF && written.GetBpp() > 8) {
    ui::AfxMessageBox(QStringLiteral("The image will be saved as a true color GIF!\n"
                                     "This is ok for Orvex, but not for many other programs.\n"
                                     "For better compatibility, please use DecreaseBpp to 8 "
                                     "bits or less."),
                      ui::MB_OK | ui::MB_ICONINFORMATION);
  }
  // The kit writes a temporary file and renames it over the target only when
  // the picture was encoded whole: a failure leaves whatever was there.
  TimeOperation(0);
  const bool saved = written.Save(EncodedName(path).constData(), static_cast<DWORD>(format));
  TimeOperation(1);
  UpdateStatusBar();
  if (!saved) {
    ui::AfxMessageBox(FileFailure("Cannot save", path, written.GetLastError()));
    return false;
  }
  return true;
}

QString CQvViewDoc::FileFolder() const {
  if (!GetPathName().isEmpty())
    return QFileInfo(GetPathName()).absolutePath();
  return host_.DefaultSavePath();
}

QString CQvViewDoc::ProposedSaveName(bool replace) const {
  QString name = GetPathName();
  if (replace && name.isEmpty()) {
    name = GetTitle();
    for (const char16_t c : std::u16string_view(kUnsafeTitleCharacters)) {
      if (name.contains(QChar(c))) {
        name = QStringLiteral("UntitledImage");
        break;
      }
    }
  }
  // The type's extension goes on only when the name does not end in one the
  // documents know ("a.jpg" stays "a.jpg").
  const int type = static_cast<int>(image_->GetType());
  const QString file = QFileInfo(name).fileName();
  if (type != 0 && FormatFromExtension(GetFileExtension(file).toLower()) == 0) {
    const QString first = imaging::GetTypeExtensions(type).section(QLatin1Char(';'), 0, 0);
    if (first.startsWith(QLatin1String("*.")))
      name += first.mid(1);
  }
  return name;
}

bool CQvViewDoc::DoSave(const QString& path, bool replace) {
  if (!image_ || IsBusy())
    return false;
  QString name = path;
  const bool modified = IsModified();
  if (name.isEmpty() || !imaging::CanSaveType(static_cast<int>(image_->GetType()))) {
    name = ProposedSaveName(replace);
    int type = static_cast<int>(image_->GetType());
    if (!host_.AskImageFileName(name, replace ? kStrSaveAs : kStrSaveCopyAs,
                                OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, false, &type)) {
      return false;
    }
  }
  bool saved = false;
  {
    ui::WaitCursor wait;
    saved = OnSaveDocument(name);
  }
  // A failed save wrote nothing (see OnSaveDocument), so there is nothing to
  // remove, and a file that was there stays as it was.
  if (!saved)
    return false;
  if (replace)
    SetPathName(name, true);
  else
    SetModifiedFlag(modified);
  return true;
}
