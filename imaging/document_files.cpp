// Opening and saving the document's picture by the file's extension.
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "app/image_file_types.h"
#include "app/qvview_app.h"
#include "imagekit/ximage.h"
#include "imaging/qvview_doc.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/wait_cursor.h"

namespace {

// File dialog flags of Save As.
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;

// A title with one of these cannot be a file name.
constexpr char16_t kUnsafeTitleCharacters[] = u"#%;/\\";

QByteArray FileName(const QString& path) {
  return QFile::encodeName(path);
}

}  // namespace

QString CQvViewDoc::GetFileExtension(const QString& path) {
  return app::GetFileExtension(path);
}

int CQvViewDoc::FormatFromExtension(const QString& extension) {
  return app::FormatFromExtension(extension);
}

bool CQvViewDoc::OnOpenDocument(const QString& path) {
  if (IsBusy())
    return false;
  // An extension the table does not know, or none, lets the kit tell the
  // format from the content.
  const int format = FormatFromExtension(GetFileExtension(path).toLower());
  TimeOperation(0);
  auto image = std::make_unique<CxImage>(FileName(path).constData(), static_cast<DWORD>(format));
  TimeOperation(1);
  if (!image->IsValid()) {
    ui::AfxMessageBox(QString::fromUtf8(image->GetLastError()));
    return false;
  }
  image_ = std::move(image);
  ++generation_;
  UpdateStatusBar();
  UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);

  const long frames = image_->GetNumFrames();
  if (frames > 1 && ui::AfxMessageBox(QStringLiteral("File with %1 images. Read all?").arg(frames),
                                      ui::MB_OKCANCEL) == ui::IDOK) {
    OpenFurtherFrames(path, format, frames);
  }
  if (image_->GetType() == CXIMAGE_FORMAT_JPG)
    ReadExif(path);
  return true;
}

void CQvViewDoc::OpenFurtherFrames(const QString& path, int format, long frames) {
  CQvViewApp* app = CQvViewApp::Instance();
  if (app == nullptr)
    return;
  const QString name = QFileInfo(path).fileName();
  for (long i = 1; i < frames; ++i) {
    // The frame is read first: one that cannot be read opens no document.
    auto frame = std::make_unique<CxImage>();
    frame->SetFrame(i);
    if (!frame->Load(FileName(path).constData(), static_cast<DWORD>(format)))
      continue;
    app->OpenImageDocument(std::move(frame), QStringLiteral("%1 (%2)").arg(name).arg(i + 1));
  }
}

void CQvViewDoc::ReadExif(const QString& path) {
  std::FILE* file = std::fopen(FileName(path).constData(), "rb");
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
    ui::AfxMessageBox(QStringLiteral("Cannot save: unknown file type '%1'.").arg(extension));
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
  const bool saved = written.Save(FileName(path).constData(), static_cast<DWORD>(format));
  TimeOperation(1);
  UpdateStatusBar();
  if (!saved) {
    ui::AfxMessageBox(QString::fromUtf8(written.GetLastError()));
    return false;
  }
  return true;
}

QString CQvViewDoc::FileFolder() const {
  if (!GetPathName().isEmpty())
    return QFileInfo(GetPathName()).absolutePath();
  CQvViewApp* app = CQvViewApp::Instance();
  return app != nullptr ? app->DefaultSavePath() : QString();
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
    const QString first = CQvViewApp::GetTypeExtensions(type).section(QLatin1Char(';'), 0, 0);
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
  if (name.isEmpty() || !CQvViewApp::CanSaveType(static_cast<int>(image_->GetType()))) {
    CQvViewApp* app = CQvViewApp::Instance();
    if (app == nullptr)
      return false;
    name = ProposedSaveName(replace);
    int type = static_cast<int>(image_->GetType());
    if (!app->AskImageFileName(name, replace ? kStrSaveAs : kStrSaveCopyAs,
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
