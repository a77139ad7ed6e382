/*
 * Turns the next frame after a snapshot request into a BMP file. The capture thread enters through
 * BufferCB, which takes the request shared through Snapshot() and passes the bytes to
 * WriteSampleBmp. The callback's width and height start at 0 and must be set before that, since
 * the writer refuses such sizes.
 */
#include "camera_api/sample_grabber_cb.h"

#include <array>
#include <limits>
#include <string>
#include <string_view>

#include "camera_api/snapshot_request.h"
#include "platform/atomic_file.h"

namespace camera_api {
namespace {

constexpr std::uint32_t kHeaderBytes = 54;
constexpr std::uint32_t kInfoHeaderBytes = 40;

// Stores the low `bytes` bytes of the value least significant first, as BMP requires, whatever the
// host's byte order.
void Put(std::array<char, kHeaderBytes>& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

HRESULT CSampleGrabberCB::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr)
    return E_POINTER;
  if (riid == IID_ISampleGrabberCB || riid == IID_IUnknown) {
    *object = this;
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT CSampleGrabberCB::BufferCB(double, BYTE* buffer, long length) {
  if (buffer == nullptr)
    return E_POINTER;
  // Take clears the request before anything is written, so a negative length or a failed write
  // uses it up without a retry.
  const std::optional<std::string> base_name = Snapshot().Take();
  if (!base_name || length < 0)
    return S_OK;
  WriteSampleBmp(*base_name + ".bmp", width, height, buffer, static_cast<std::size_t>(length));
  return S_OK;
}

CSampleGrabberCB& SampleGrabberCallback() {
  // Never destroyed, like the capture object whose thread calls it.
  static auto& callback = *new CSampleGrabberCB;
  return callback;
}

bool WriteSampleBmp(const std::string& path, int width, int height, const BYTE* pixels,
                    std::size_t byte_count) {
  if (width <= 0 || height <= 0 ||
      byte_count > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes)
    return false;
  std::array<char, kHeaderBytes> header{};
  header[0] = 'B';
  header[1] = 'M';
  // The limit checked above keeps this sum within 32 bits; 640x480 gives 921600 + 54 = 921654,
  // stored as 36 10 0E 00.
  Put(header, 2, static_cast<std::uint32_t>(byte_count) + kHeaderBytes, 4);
  Put(header, 10, kHeaderBytes, 4);
  Put(header, 14, kInfoHeaderBytes, 4);
  Put(header, 18, static_cast<std::uint32_t>(width), 4);
  // A positive height marks the rows as bottom-up.
  Put(header, 22, static_cast<std::uint32_t>(height), 4);
  Put(header, 26, 1, 2);   // planes
  Put(header, 28, 24, 2);  // bits per pixel
  platform::AtomicFileWriter file(path);
  if (!file.IsOpen() || !file.Write({header.data(), header.size()}) ||
      !file.Write({reinterpret_cast<const char*>(pixels), byte_count}))
    return false;
  return file.Commit();
}

}  // namespace camera_api
