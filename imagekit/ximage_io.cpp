// CxImage: reading and writing through the codec table.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "imagekit/codec_registry.h"
#include "imagekit/ximage.h"
#include "imagekit/xiofile.h"
#include "imagekit/xmemfile.h"
#include "platform/atomic_file.h"

namespace {

// A view of a stream that starts at the position the stream had when the view
// was made, so codecs can seek to absolute offsets of the image data.
class OffsetFile : public CxFile {
 public:
  // A stream that can't tell its position gives a negative value, and the view then starts at 0.
  explicit OffsetFile(CxFile& base) : base_(base), origin_(base.Tell() < 0 ? 0 : base.Tell()) {}
  // The base stream belongs to the caller, so closing the view leaves it open.
  bool Close() override { return true; }
  size_t Read(void* buffer, size_t size, size_t count) override {
    return base_.Read(buffer, size, count);
  }
  size_t Write(const void* buffer, size_t size, size_t count) override {
    return base_.Write(buffer, size, count);
  }
  bool Seek(std::int64_t offset, int origin) override {
    if (origin == SEEK_SET) {
      // Absolute offsets are shifted by the origin: in a view made at position 200, offset 10 goes
      // to 210 of the base stream.
      return offset >= 0 && base_.Seek(origin_ + offset, SEEK_SET);
    }
    // A relative move may not end before the start of the view, where bytes that aren't part of
    // the image may lie.
    if (origin == SEEK_CUR && Tell() + offset < 0) {
      return false;
    }
    return base_.Seek(offset, origin);
  }
  std::int64_t Tell() override { return base_.Tell() - origin_; }
  // Counts only the bytes from the origin on: a base of 1000 bytes viewed from 200 has size 800.
  // An origin at or past the end gives 0, which Decode reports as an empty file.
  std::int64_t Size() override {
    const std::int64_t size = base_.Size();
    return size > origin_ ? size - origin_ : 0;
  }
  bool Flush() override { return base_.Flush(); }
  bool Eof() override { return base_.Eof(); }
  long Error() override { return base_.Error(); }
  long GetC() override { return base_.GetC(); }

 private:
  // Held by reference, so the base stream must outlive the view.
  CxFile& base_;
  std::int64_t origin_;
};

// The detect functions see at most this many bytes, so a signature further into the file would not
// be found by DetectStream.
constexpr size_t kDetectBytes = 64;

// The system's reason for the last failed call.
std::string SystemError(int error) {
  // An error of 0 means that no system reason was handed back, and strerror would then describe a
  // success.
  return error != 0 ? std::strerror(error) : "the file could not be written";
}

// The whole file through a temporary file renamed over the target; the
// system's reason when that fails.
bool WriteBytes(const char* filename, std::span<const BYTE> bytes, std::string& error) {
  int failure = 0;
  if (platform::WriteFileAtomically(
          filename, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
          &failure)) {
    return true;
  }
  error = SystemError(failure);
  return false;
}

// A reader's failure in words a user can act on: content without the
// format's signature is no file of that format ("it is not an ICO file"), and
// a truncated file names its format.
std::string ReaderFailure(const CodecEntry& codec, const std::string& error, DWORD detected) {
  const std::string name(codec.name);
  // DetectFormat tries each codec that has both a detect function and a reader. An unknown result
  // therefore means that this codec's own signature test has failed too.
  if (detected == CXIMAGE_FORMAT_UNKNOWN && codec.detect != nullptr) {
    // Picks the article by the first letter, in capitals only, so ICO gets "an" and PNG gets "a".
    // The codec's name must not be empty, because front() needs a character.
    const bool vowel = std::string_view("AEIOU").find(name.front()) != std::string_view::npos;
    return std::string("it is not ") + (vowel ? "an " : "a ") + name + " file";
  }
  constexpr std::string_view kStep = "Decode: ";
  if (error.empty() || error == cximage_error::kTruncated) {
    // Replaces the leading "Decode: " of the general message with the format's name, so kTruncated
    // must begin with exactly that text. A reader that failed without a message is reported in the
    // same way.
    return name + ": " + std::string(cximage_error::kTruncated).substr(kStep.size());
  }
  return error;
}

DWORD DetectStream(CxFile& in) {
  BYTE head[kDetectBytes];
  // A short file gives fewer bytes, and only the n bytes really read are passed on.
  const size_t n = in.Read(head, 1, sizeof(head));
  in.Seek(0, SEEK_SET);
  return CxImage::DetectFormat({head, n});
}

}  // namespace

// The first match in table order wins, so the order of the codecs matters where signatures
// overlap. Codecs without a reader are passed over, since their format could not be decoded
// anyway.
DWORD CxImage::DetectFormat(std::span<const BYTE> head) {
  for (const CodecEntry& codec : AllCodecs()) {
    if (codec.detect != nullptr && codec.make_reader != nullptr && codec.detect(head)) {
      return codec.format;
    }
  }
  return CXIMAGE_FORMAT_UNKNOWN;
}

// Finds the formats worth trying, decodes into a separate object and takes that over only on
// success. On failure this image keeps its pixels and just its error text changes.
bool CxImage::Decode(CxFile* stream, DWORD imagetype) {
  if (stream == nullptr) {
    SetLastError("Decode: no file");
    return false;
  }
  OffsetFile in(*stream);
  if (in.Size() == 0) {
    SetLastError(cximage_error::kEmpty);
    return false;
  }
  const DWORD detected = DetectStream(in);
  // The content decides (a file named .jpg that holds a PNG is read as PNG);
  // the caller's format is the fallback for contents without a signature and
  // for signatures that another format happens to share.
  DWORD candidates[2] = {detected, imagetype};
  // With a single format to try, the second place is set to unknown and the loop skips it. A PNG
  // passed in as JPEG gives two candidates instead, PNG first and then JPEG.
  if (detected == CXIMAGE_FORMAT_UNKNOWN || detected == imagetype) {
    candidates[0] = imagetype;
    candidates[1] = CXIMAGE_FORMAT_UNKNOWN;
  }
  CxImage result;
  std::string first_error;
  DWORD format = CXIMAGE_FORMAT_UNKNOWN;
  for (const DWORD candidate : candidates) {
    const CodecEntry* codec = FindCodec(candidate);
    if (candidate == CXIMAGE_FORMAT_UNKNOWN || codec == nullptr || codec->make_reader == nullptr) {
      // Only the first reason is kept, so the skipped second place doesn't hide why the real
      // candidate failed.
      if (first_error.empty()) {
        first_error = candidate == CXIMAGE_FORMAT_UNKNOWN ? cximage_error::kNoKnownFormat
                                                          : "Decode: format not supported";
      }
      continue;
    }
    if (!in.Seek(0, SEEK_SET)) {
      first_error = cximage_error::kTruncated;
      break;
    }
    // Decode into a fresh object so that a failure leaves this image as it was.
    result = CxImage();
    // The reader is given only result, so the caller's settings must be copied into it. A new
    // setting that readers need has to be added here as well.
    result.info_.nFrame = info_.nFrame;
    result.info_.nMaxMemory = info_.nMaxMemory;
    std::memcpy(result.info_.dwCodecOption, info_.dwCodecOption, sizeof(info_.dwCodecOption));
    result.info_.nJpegQuality = info_.nJpegQuality;
    result.info_.nJpegScaleBoxWidth = info_.nJpegScaleBoxWidth;
    result.info_.nJpegScaleBoxHeight = info_.nJpegScaleBoxHeight;
    result.info_.dwType = candidate;
    std::unique_ptr<ImageReader> reader = codec->make_reader();
    bool ok = false;
    // Running out of memory in a reader counts as a failure of this candidate, and the loop goes
    // on to the next.
    try {
      ok = reader->Read(in, result);
    } catch (const std::bad_alloc&) {
      result.SetLastError("Decode: out of memory");
    }
    // A reader that reports success without leaving a picture is treated as failed.
    if (ok && result.IsValid()) {
      format = candidate;
      break;
    }
    if (first_error.empty()) {
      first_error = ReaderFailure(*codec, result.info_.szLastError, detected);
    }
  }
  if (format == CXIMAGE_FORMAT_UNKNOWN) {
    SetLastError(first_error.empty() ? cximage_error::kNoKnownFormat : first_error);
    return false;
  }
  result.info_.dwType = format;
  // A reader may leave text behind even when it succeeds, or a failed allocation may have; a
  // decoded image starts with no error.
  result.info_.szLastError.clear();
  // Transfer replaces this object's state with that of result, so the caller's progress and escape
  // values are saved around it.
  const long progress = GetProgress();
  const long escape = GetEscape();
  Transfer(result);
  SetProgress(progress);
  SetEscape(escape);
  return true;
}

bool CxImage::Decode(std::FILE* stream, DWORD imagetype) {
  CxIOFile file(stream);
  return Decode(&file, imagetype);
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imagetype) {
  if (buffer == nullptr) {
    SetLastError("Decode: no data");
    return false;
  }
  CxMemFile file(std::span<const BYTE>(buffer, size));
  return Decode(&file, imagetype);
}

bool CxImage::Encode(CxFile* stream, DWORD imagetype) {
  if (stream == nullptr) {
    SetLastError("Encode: no file");
    return false;
  }
  if (!IsValid()) {
    SetLastError(cximage_error::kNoImage);
    return false;
  }
  // Without a named format the image is written in the one it was read from or last given.
  if (imagetype == CXIMAGE_FORMAT_UNKNOWN) {
    imagetype = GetType();
  }
  const CodecEntry* codec = FindCodec(imagetype);
  if (codec == nullptr || codec->make_writer == nullptr) {
    SetLastError("Encode: format not supported");
    return false;
  }
  // Writers can seek back to offset 0 of their own output, even when the caller has already
  // written other data to the stream.
  OffsetFile out(*stream);
  std::unique_ptr<ImageWriter> writer = codec->make_writer();
  bool ok = false;
  try {
    ok = writer->Write(out, *this);
  } catch (const std::bad_alloc&) {
    SetLastError("Encode: out of memory");
    return false;
  }
  if (ok) {
    info_.szLastError.clear();
  } else if (info_.szLastError.empty()) {
    SetLastError(cximage_error::kWriteFailed);
  }
  return ok;
}

bool CxImage::Encode(std::FILE* stream, DWORD imagetype) {
  CxIOFile file(stream);
  return Encode(&file, imagetype);
}

bool CxImage::Encode(std::vector<BYTE>& buffer, DWORD imagetype) {
  CxMemFile file;
  file.Open();
  if (!Encode(&file, imagetype)) {
    return false;
  }
  // The caller's buffer is replaced only after a full encode; on failure it stays as it was.
  buffer = file.Detach();
  return true;
}

// Writes several images into one file. There is no single object to hold an error, so messages go
// to the caller's string, and the format must be named because no image's own type is used in its
// place.
bool CxImage::Encode(CxFile* stream, std::span<CxImage* const> images, DWORD imagetype,
                     std::string* error) {
  std::string local;
  // With no string from the caller, messages go to a local one, so the code below can assign
  // without testing for null.
  std::string& text = error != nullptr ? *error : local;
  if (stream == nullptr || images.empty()) {
    text = cximage_error::kNoImage;
    return false;
  }
  // All images are checked before the writer starts, so a bad one in the middle can't leave half a
  // file in the stream.
  for (const CxImage* image : images) {
    if (image == nullptr || !image->IsValid()) {
      text = cximage_error::kNoImage;
      return false;
    }
  }
  const CodecEntry* codec = FindCodec(imagetype);
  if (codec == nullptr || codec->make_writer == nullptr) {
    text = "Encode: format not supported";
    return false;
  }
  OffsetFile out(*stream);
  std::unique_ptr<ImageWriter> writer = codec->make_writer();
  try {
    return writer->WriteFrames(out, images, text);
  } catch (const std::bad_alloc&) {
    text = "Encode: out of memory";
    return false;
  }
}

bool CxImage::Load(const char* filename, DWORD imagetype) {
  if (filename == nullptr) {
    SetLastError("Load: no file name");
    return false;
  }
  // A folder opens for reading on Linux; only reading it fails.
  struct stat status {};
  if (::stat(filename, &status) != 0) {
    // errno is read at once, before another call can change it.
    SetLastError(SystemError(errno));
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    SetLastError(cximage_error::kFolder);
    return false;
  }
  CxIOFile file;
  if (!file.Open(filename, "rb")) {
    SetLastError(SystemError(errno));
    return false;
  }
  return Decode(&file, imagetype);
}

bool CxImage::Save(const char* filename, DWORD imagetype) {
  if (filename == nullptr) {
    SetLastError("Save: no file name");
    return false;
  }
  if (!IsValid()) {
    SetLastError(cximage_error::kNoImage);
    return false;
  }
  // Encoded in memory first: some encoders read back what they wrote, and the
  // file appears only complete.
  CxMemFile memory;
  memory.Open();
  // Encode has already set the error text, and the target file hasn't been touched yet.
  if (!Encode(&memory, imagetype)) {
    return false;
  }
  std::string error;
  if (!WriteBytes(filename, memory.Bytes(), error)) {
    SetLastError(error);
    return false;
  }
  return true;
}

bool CxImage::Save(const char* filename, std::span<CxImage* const> images, DWORD imagetype,
                   std::string* error) {
  std::string local;
  std::string& text = error != nullptr ? *error : local;
  if (filename == nullptr) {
    text = "Save: no file name";
    return false;
  }
  CxMemFile memory;
  memory.Open();
  // Passing text rather than error means that Encode gets a real string even if the caller gave
  // none.
  if (!Encode(&memory, images, imagetype, &text)) {
    return false;
  }
  if (!WriteBytes(filename, memory.Bytes(), text)) {
    return false;
  }
  return true;
}
