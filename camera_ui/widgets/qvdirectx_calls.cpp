/*
 * Puts the video library's free functions behind the DSCameraCalls interface, so callers need not
 * include the library's header. Each method forwards to one function and hands its result code
 * back unchanged; the object itself holds no state.
 */
#include "camera_ui/core/ds_camera_calls.h"
#include "video_device/qvdirectx.h"

namespace camera_ui {
namespace {

class QvDirectXCalls final : public DSCameraCalls {
 public:
  int Registerpixel(HWND combo_box) override { return DSCameraRegisterpixel(combo_box); }
  int Init(std::uint8_t index, HWND window) override { return DSCameraInit(index, window); }
  int Play() override { return DSCameraPlay(); }
  int Stop() override { return DSCameraStop(); }
  int UnInit() override { return DSCameraUnInit(); }
  int GetImageSize(int& width, int& height) override {
    return DSCameraGetImageSize(&width, &height);
  }
  // The span's length is not passed on: the caller must size the buffer for a whole frame
  // beforehand.
  int GrabFrame(std::span<std::uint8_t> rgb24) override { return DSGrabFrame(rgb24.data()); }
  int ImageSave(std::span<const std::uint8_t> pixels, int type, int width, int height,
                const char* path) override {
    // The library only reads the pixels.
    return DSCameraImageSave(const_cast<std::uint8_t*>(pixels.data()), type, width, height, path);
  }
  int Property() override { return DSProperty(); }
  int Resolution() override { return DSResolution(); }
};

}  // namespace

// The class is local to this file; the caller owns the object through the interface.
std::unique_ptr<DSCameraCalls> MakeQvDirectXCalls() {
  return std::make_unique<QvDirectXCalls>();
}

}  // namespace camera_ui
