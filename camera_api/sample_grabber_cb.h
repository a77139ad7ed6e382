// The grabber callback of the video-device back end: every converted frame
// passes through BufferCB on the capture thread, as 24-bit bottom-up
// blue-green-red rows padded to 4 bytes. When a snapshot is asked for, the
// frame is written as a BMP file exactly as it arrived.
#pragma once

#include <cstddef>
#include <string>

#include "camera_api/ds_com.h"
#include "platform/wintypes.h"

namespace camera_api {

class CSampleGrabberCB {
 public:
  virtual ~CSampleGrabberCB() = default;

  // The object itself for IID_ISampleGrabberCB and IID_IUnknown (no reference
  // added), else E_NOINTERFACE.
  virtual HRESULT QueryInterface(REFIID riid, void** object);
  // The count is fixed: the object is static and never deleted through them.
  virtual ULONG AddRef() { return 2; }
  virtual ULONG Release() { return 1; }
  virtual HRESULT SampleCB(double /*sample_time*/, void* /*sample*/) { return S_OK; }
  // E_POINTER for a null buffer. Takes a pending snapshot request and writes
  // the BMP file (base name + ".bmp", width x height from the connected
  // format, the buffer's bytes as they are); a file that cannot be written is
  // skipped.
  virtual HRESULT BufferCB(double sample_time, BYTE* buffer, long length);

  // The connected frame size.
  int width = 0;
  int height = 0;
};

// The process-wide callback object.
CSampleGrabberCB& SampleGrabberCallback();

// Writes a 24-bit bottom-up BMP of width x height whose pixel bytes are
// `pixels` as they stand (rows already padded to 4 bytes). The file appears
// whole or not at all.
bool WriteSampleBmp(const std::string& path, int width, int height, const BYTE* pixels,
                    std::size_t byte_count);

}  // namespace camera_api
