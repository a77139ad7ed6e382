// A started Orvex with the program's image documents, scripted dialogs and a
// temporary folder for the files a test reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/widgets/qvview_doc.h"
#include "tests/app/app_fixture.h"
#include "ui/resources/resource_ids.h"

namespace imaging::test {

using app::test::Pump;
using app::test::PumpUntil;

class DocumentTest : public app::test::AppTest {
 protected:
  // A camera the program detects but opens no window for (none is made in
  // these tests), so that the start says nothing.
  DocumentTest() { cameras->id = 30; }

  QString Path(const QString& name) const { return folder.filePath(name); }

  static QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  // Writes the picture with the kit.
  static bool SaveImage(CxImage image, const QString& path, DWORD format) {
    return image.Save(QFile::encodeName(path).constData(), format);
  }

  CQvViewDoc* Doc(std::size_t index) const {
    return dynamic_cast<CQvViewDoc*>(documents().at(index));
  }
  CQvViewDoc* LastDoc() const { return dynamic_cast<CQvViewDoc*>(last_document()); }

  // File > Open with the path chosen in the dialog.
  void OpenThroughTheMenu(const QString& path) {
    dialogs->AnswerFile(path);
    frame()->ExecuteCommand(ui::res::ID_FILE_OPEN);
    app::test::Pump();
  }

  // A new document holding the picture, as the commands that make pictures
  // open them.
  CQvViewDoc* OpenPicture(const CxImage& image, const QString& title = QStringLiteral("Picture")) {
    app->OpenImageDocument(std::make_unique<CxImage>(image), title);
    return LastDoc();
  }

  static std::vector<BYTE> Pixels(const CxImage& image) {
    return {image.GetDIB(), image.GetDIB() + image.GetSize()};
  }

  QTemporaryDir folder;
};

}  // namespace imaging::test
