// Writes the user manual as a PDF from its Markdown text:
//   orvex_manual_pdf MANUAL.md OUTPUT.pdf
// The pictures the text shows (![caption](images/name.png)) are read from
// beside the text and drawn at the width of the page at most, from their full
// pixels, so that screenshots stay sharp when the PDF is zoomed. Fails
// (status 1, with the reason) when the text or a picture cannot be read or
// the PDF cannot be written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace {

// The text's width on an A4 page with the margins QTextDocument::print()
// gives it, in the document's pixels (1/96 inch, as it lays itself out).
constexpr double kMarginMm = 20.0;
constexpr double kA4WidthMm = 210.0;
constexpr double kPixelsPerMm = 96.0 / 25.4;
constexpr double kTextWidth = (kA4WidthMm - 2 * kMarginMm) * kPixelsPerMm;
constexpr int kFontPoints = 10;

// A document that reads the pictures it names from its text's folder, and
// remembers the ones it could not read.
class ManualDocument : public QTextDocument {
 public:
  explicit ManualDocument(QDir folder) : folder_(std::move(folder)) {}
  QStringList missing;

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::ImageResource)
      return QTextDocument::loadResource(type, name);
    const QString path = folder_.filePath(name.toString());
    QImage image(path);
    if (image.isNull()) {
      missing << path;
      return {};
    }
    return image;
  }

 private:
  QDir folder_;
};

// Every picture at its natural size, but no wider than the text.
void FitPictures(ManualDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat())
        continue;
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      const QImage image =
          document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
      if (image.isNull())
        continue;
      const double width = std::min<double>(image.width(), kTextWidth);
      format.setWidth(width);
      format.setHeight(width * image.height() / image.width());
      QTextCursor cursor(&document);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }
}

// Tables across the text's width, with a thin grid and some air in the
// cells (the Markdown reader makes them as narrow as their words).
void SpreadTables(QTextDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextTable* table = QTextCursor(block).currentTable();
    if (table == nullptr || table->format().width().type() == QTextLength::PercentageLength)
      continue;
    QTextTableFormat format = table->format();
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setBorder(0.5);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(4);
    table->setFormat(format);
  }
}

int Fail(const QString& text) {
  std::fprintf(stderr, "orvex_manual_pdf: %s\n", qPrintable(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts and pictures need a GUI application; the build has no display,
  // and often no runtime folder, which Qt would warn about in the build's
  // output.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QGuiApplication app(argc, argv);
  if (argc != 3)
    return Fail(QStringLiteral("usage: orvex_manual_pdf MANUAL.md OUTPUT.pdf"));
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);

  QFile text(source);
  if (!text.open(QIODevice::ReadOnly))
    return Fail(QStringLiteral("%1: %2").arg(source, text.errorString()));
  ManualDocument document(QFileInfo(source).absoluteDir());
  document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), kFontPoints));
  document.setMarkdown(QString::fromUtf8(text.readAll()));
  FitPictures(document);
  SpreadTables(document);
  if (!document.missing.isEmpty())
    return Fail(
        QStringLiteral("pictures that cannot be read: %1").arg(document.missing.join(", ")));

  // Written beside the target and renamed into place, so that a failed run
  // leaves no half-written manual that the build would take as done.
  QSaveFile file(output);
  if (!file.open(QIODevice::WriteOnly))
    return Fail(QStringLiteral("%1: %2").arg(output, file.errorString()));
  {
    QPdfWriter writer(&file);
    writer.setTitle(QStringLiteral("Orvex 7"));
    writer.setCreator(QStringLiteral("Orvex"));
    // print() sets the margins itself (kMarginMm) and numbers the pages.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                     QPageLayout::Millimeter));
    document.print(&writer);
  }
  if (!file.commit())
    return Fail(QStringLiteral("%1: %2").arg(output, file.errorString()));
  return 0;
}
