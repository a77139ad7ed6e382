// The commands of the image document whose results are new documents: the
// channel splits, the alpha split, Duplicate, Combine, FFT, Mix and JPEG
// compression. The source picture is not changed (no undo copy). Each result
// goes to a new document of the application's template, titled with the
// application's counter; a result the template cannot take a document for is
// freed and the others still get theirs.
#include <QString>
#include <memory>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/core/algorithm_commands.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/direct_operations.h"
#include "imaging/widgets/document_commands.h"
#include "imaging/widgets/qvview_doc.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/wait_cursor.h"

namespace imaging {
namespace {

namespace id = command;

// The counter's value for the titles made "after": increased, then used.
int CountAfter(ImagingHost& host) {
  // Increased even when the document is not made afterwards. With the counter at 4 the title gets
  // 5, where OnDuplicate and OnCombine would use 4 and count only on success.
  host.CountImageTitle();
  return host.ImageTitleNumber();
}

// The pixels move into a heap object before the host is asked for a document, so callers must
// treat picture as given up even when this returns false.
bool OpenResult(ImagingHost& host, CxImage&& picture, const QString& title) {
  return host.OpenImageDocument(std::make_unique<CxImage>(std::move(picture)), title) != nullptr;
}

// format must hold %d first and %s second, because asprintf does not check them. Qt reads %s as
// UTF-8, hence the conversion of the source title.
QString Titled(const char* format, int number, const QString& source) {
  return QString::asprintf(format, number, source.toUtf8().constData());
}

// ----- splits -----

struct SplitTitles {
  UINT command;
  // One format per channel, in the order in which the split delivers its channels, since OnSplit
  // pairs the two by index.
  std::vector<const char*> titles;
};

const std::vector<SplitTitles>& Splits() {
  static const std::vector<SplitTitles> splits{
      {id::kSplitRgb,
       {"Red Channel %d from %s", "Green Channel %d from %s", "Blue Channel %d from %s"}},
      {id::kSplitYuv, {"Y Channel %d from %s", "U Channel %d from %s", "V Channel %d from %s"}},
      {id::kSplitHsl,
       {"Hue Channel %d from %s", "Saturation Channel %d from %s", "Lightness Channel %d from %s"}},
      {id::kSplitYiq, {"Y Channel %d from %s", "I Channel %d from %s", "Q Channel %d from %s"}},
      {id::kSplitXyz, {"X Channel %d from %s", "Y Channel %d from %s", "Z Channel %d from %s"}},
      {id::kSplitCmyk,
       {"C Channel %d from %s", "M Channel %d from %s", "Y Channel %d from %s",
        "K Channel %d from %s"}},
      {id::kAlphaSplit, {"Alpha Channel %d from %s"}},
  };
  return splits;
}

// An empty vector is the failure signal OnSplit tests for, so the single slot made for the alpha
// split is removed again when AlphaSplit fails.
std::vector<CxImage> SplitOf(UINT command, CxImage& source) {
  if (command != id::kAlphaSplit)
    return SplitChannels(command, source);
  std::vector<CxImage> alpha(1);
  if (!source.AlphaSplit(&alpha.front()))
    alpha.clear();
  return alpha;
}

// The command is a template argument because a table entry holds a function that takes only the
// document. Each split therefore has its own instantiation.
template <UINT kCommand>
void OnSplit(CQvViewDoc& document) {
  CxImage& source = *document.GetImage();
  document.TimeOperation(0);
  std::vector<CxImage> channels = SplitOf(kCommand, source);
  document.TimeOperation(1);
  document.UpdateStatusBar();
  if (channels.empty()) {
    // There is no result image to ask on failure, so the error is reported through the source the
    // split ran on.
    ShowKitError(source, "Split");
    return;
  }
  // One number serves the whole set: with the counter at 7 an RGB split gives "Red Channel 8",
  // "Green Channel 8" and "Blue Channel 8", all naming the same source.
  const int number = CountAfter(document.Host());
  const QString from = document.GetTitle();
  for (const SplitTitles& split : Splits()) {
    if (split.command != kCommand)
      continue;
    // The shorter of the two lists ends the loop, so neither a channel nor a title is read past
    // its end.
    for (std::size_t i = 0; i < channels.size() && i < split.titles.size(); ++i)
      OpenResult(document.Host(), std::move(channels[i]), Titled(split.titles[i], number, from));
  }
}

// ----- Duplicate -----

void OnDuplicate(CQvViewDoc& document) {
  ImagingHost& host = document.Host();
  // Read before it is counted: a counter of 4 makes "Copy 4", and 4 is offered again if no
  // document could be made.
  const int number = host.ImageTitleNumber();
  // Counted only when the document was made.
  if (OpenResult(host, CxImage(*document.GetImage(), true, true, true),
                 Titled("Copy %d of %s", number, document.GetTitle()))) {
    host.CountImageTitle();
  }
}

// ----- sources chosen in a dialog -----

// A document a dialog returned is still open, has a picture and is not busy.
// A chosen document that is busy now says so.
bool UsableSource(const ImagingHost& host, CQvViewDoc* source) {
  // The order matters: the pointer may belong to a document closed in the meantime, so the host is
  // asked about it before anything is read through it.
  if (source == nullptr || !host.IsDocumentOpen(source) || source->GetImage() == nullptr)
    return false;
  if (source->IsBusy()) {
    ui::AfxMessageBox(QStringLiteral("The image is busy."));
    return false;
  }
  return true;
}

// ----- Combine -----

void OnCombine(CQvViewDoc& document) {
  const std::optional<CombineChoice> choice =
      document.Tables().command_dialogs.combine(DialogParent(document), document);
  // Asked after the dialog has returned, because the document's state may have changed while it
  // was open.
  if (!choice || !document.CommandAllowed(id::kCombine))
    return;
  // Only the fourth source is optional. Its presence sets the length of both loops and decides
  // whether Combine gets a fourth channel or null.
  const bool with_alpha = choice->sources[3] != nullptr;
  for (std::size_t i = 0; i < (with_alpha ? 4u : 3u); ++i) {
    if (!UsableSource(document.Host(), choice->sources[i]))
      return;
  }
  ui::WaitCursor wait;
  document.TimeOperation(0);
  std::array<CxImage, 4> channels;
  // Each chosen channel is extracted into an image of its own, so one document may serve as
  // several sources.
  for (std::size_t i = 0; i < (with_alpha ? 4u : 3u); ++i)
    channels[i] = CombineSource(*choice->sources[i]->GetImage(), choice->channels[i]);
  CxImage combined;
  const bool done = combined.Combine(&channels[0], &channels[1], &channels[2],
                                     with_alpha ? &channels[3] : nullptr, choice->colour_space);
  if (done) {
    ImagingHost& host = document.Host();
    if (OpenResult(host, std::move(combined),
                   QString::asprintf("NewImage%d", host.ImageTitleNumber()))) {
      host.CountImageTitle();
    }
  }
  // The timed span includes opening the new document here, whereas OnSplit stops timing before it
  // opens anything.
  document.TimeOperation(1);
  document.UpdateStatusBar();
  // combined was moved away only on success, so on failure it still holds the error to show.
  if (!done)
    ShowKitError(combined, "Combine");
}

// ----- FFT -----

// What the FFT job works on: copies taken before it starts, the results when
// it ends.
struct FourierJob {
  // real and imaginary are both input and output: the transform reads the copies and writes its
  // results over them.
  CxImage real;
  CxImage imaginary;
  // The two images exist in any case, so these flags tell which of them was filled from a source.
  // At least one is set when the job starts.
  bool has_real = false;
  bool has_imaginary = false;
  FftChoice choice;
  bool done = false;
};

// Runs once the job has ended. After a failed transform it opens nothing and leaves the counter
// alone.
void OpenFourierResults(ImagingHost& host, FourierJob& job) {
  if (!job.done)
    return;
  const int number = CountAfter(host);
  const bool magnitude = job.choice.magnitude;
  // With magnitude chosen, the imaginary image holds the phase and the real one the magnitude.
  // Both titles carry the same number.
  OpenResult(host, std::move(job.imaginary),
             QString::asprintf(magnitude ? "FFT Phase %d" : "FFT Imag %d", number));
  OpenResult(host, std::move(job.real),
             QString::asprintf(magnitude ? "FFT Magnitude %d" : "FFT Real %d", number));
}

void OnFft(CQvViewDoc& document) {
  const std::optional<FftChoice> choice =
      document.Tables().command_dialogs.fft(DialogParent(document), document);
  if (!choice || !document.CommandAllowed(id::kFft))
    return;
  // Shared by the two callbacks below, so the images outlive this function and stay until the last
  // callback is destroyed.
  auto job = std::make_shared<FourierJob>();
  job->choice = *choice;
  job->has_real = choice->real != nullptr;
  job->has_imaginary = choice->imaginary != nullptr;
  if (!job->has_real && !job->has_imaginary)
    return;
  if ((job->has_real && !UsableSource(document.Host(), choice->real)) ||
      (job->has_imaginary && !UsableSource(document.Host(), choice->imaginary))) {
    return;
  }
  // The sources may change or close while the transform runs: it works on
  // copies of their pixels.
  if (job->has_real)
    job->real.Copy(*choice->real->GetImage(), true, false, false);
  if (job->has_imaginary)
    job->imaginary.Copy(*choice->imaginary->GetImage(), true, false, false);
  // The first callback transforms, the second opens the results. The second holds the host and not
  // the document, so it needs nothing from the document to deliver them.
  document.StartJob(
      id::kFft,
      [job](CxImage& owner, const ImageOpRequest&) {
        // An absent part goes in as null, yet its image is still passed as an output and receives
        // a result.
        job->done =
            FourierParts(owner, job->has_real ? &job->real : nullptr,
                         job->has_imaginary ? &job->imaginary : nullptr, job->choice.direction,
                         job->choice.force_fft, job->choice.magnitude, job->real, job->imaginary);
        return job->done;
      },
      [job, &host = document.Host()] { OpenFourierResults(host, *job); });
}

// ----- Mix -----

void OnMix(CQvViewDoc& document) {
  const std::optional<MixChoice> choice =
      document.Tables().command_dialogs.mix(DialogParent(document), document);
  if (!choice || !document.CommandAllowed(id::kMix) ||
      !UsableSource(document.Host(), choice->destination) ||
      !UsableSource(document.Host(), choice->source)) {
    return;
  }
  ui::WaitCursor wait;
  document.TimeOperation(0);
  // Mix changes the image it is called on, so it works on a full copy of the destination with
  // pixels, selection and alpha.
  CxImage mixed(*choice->destination->GetImage(), true, true, true);
  const bool done = mixed.Mix(*choice->source->GetImage(), choice->operation, choice->x_offset,
                              choice->y_offset, choice->mix_alpha);
  if (done)
    OpenResult(document.Host(), std::move(mixed),
               QString::asprintf("Mix %d", CountAfter(document.Host())));
  document.TimeOperation(1);
  document.UpdateStatusBar();
  if (!done)
    ShowKitError(mixed, "Mix");
}

// ----- JPEG compression -----

void OnJpegCompression(CQvViewDoc& document) {
  const std::optional<JpegCompressionChoice> choice =
      document.Tables().command_dialogs.jpeg_compression(DialogParent(document), 50);
  if (!choice || !document.CommandAllowed(id::kJpegCompression))
    return;
  ui::WaitCursor wait;
  document.TimeOperation(0);
  CxImage result;
  std::int64_t size = 0;
  const bool done =
      JpegRoundTrip(*document.GetImage(), choice->quality, choice->format, result, size);
  if (done) {
    const int number = CountAfter(document.Host());
    // size is the byte count JpegRoundTrip reported. The cast makes the argument match %lld on
    // platforms where std::int64_t is a plain long.
    OpenResult(document.Host(), std::move(result),
               QString::asprintf("Jpeg compr. %d, q = %d, size = %lld", number, choice->quality,
                                 static_cast<long long>(size)));
  }
  document.TimeOperation(1);
  document.UpdateStatusBar();
  if (!done)
    ShowKitError(result, "JPEG compression");
}

// Tells whether a dialog was supplied at all. OnCombine calls it without asking, so the table
// pairs this test with that handler, and likewise for the three below.
bool HasCombine(const CQvViewDoc& d) {
  return static_cast<bool>(d.Tables().command_dialogs.combine);
}
bool HasFft(const CQvViewDoc& d) {
  return static_cast<bool>(d.Tables().command_dialogs.fft);
}
bool HasMix(const CQvViewDoc& d) {
  return static_cast<bool>(d.Tables().command_dialogs.mix);
}
bool HasJpegCompression(const CQvViewDoc& d) {
  return static_cast<bool>(d.Tables().command_dialogs.jpeg_compression);
}

// A new split needs an entry here and its titles in Splits(); without titles OnSplit would count a
// number and open nothing.
constexpr DocumentCommandEntry kNewDocumentEntries[] = {
    {id::kSplitRgb, OnSplit<id::kSplitRgb>, nullptr, nullptr},
    {id::kSplitYuv, OnSplit<id::kSplitYuv>, nullptr, nullptr},
    {id::kSplitHsl, OnSplit<id::kSplitHsl>, nullptr, nullptr},
    {id::kSplitYiq, OnSplit<id::kSplitYiq>, nullptr, nullptr},
    {id::kSplitXyz, OnSplit<id::kSplitXyz>, nullptr, nullptr},
    {id::kSplitCmyk, OnSplit<id::kSplitCmyk>, nullptr, nullptr},
    {id::kAlphaSplit, OnSplit<id::kAlphaSplit>, nullptr, nullptr},
    {id::kDuplicate, OnDuplicate, nullptr, nullptr},
    {id::kCombine, OnCombine, HasCombine, nullptr},
    {id::kFft, OnFft, HasFft, nullptr},
    {id::kMix, OnMix, HasMix, nullptr},
    {id::kJpegCompression, OnJpegCompression, HasJpegCompression, nullptr},
};

}  // namespace

std::span<const DocumentCommandEntry> NewDocumentCommandEntries() {
  // The array has static storage, so the span stays valid for the whole run of the program.
  return kNewDocumentEntries;
}

}  // namespace imaging
