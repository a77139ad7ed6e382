// The device a camera model makes and owns: the camera device the controller
// drives and, on the same object, the sensor's own controls of the model's
// type, through which the model reaches what only its sensor has.
#pragma once

#include <memory>
#include <utility>

#include "drivers/common/camera_device.h"

namespace drivers {

template <typename Controls>
class ModelDevice {
 public:
  struct Parts {
    std::unique_ptr<CCameraDevice> device;
    Controls* controls = nullptr;
  };
  using Factory = Parts (*)();

  // A device of type T, which is both.
  template <typename T>
  static Parts Make() {
    auto device = std::make_unique<T>();
    Controls* controls = device.get();
    return {std::move(device), controls};
  }

  explicit ModelDevice(Factory factory) : factory_(factory) {}

  // Makes a new device in place of any before; null when the factory made none.
  CCameraDevice* Create() {
    Parts made = factory_();
    device_ = std::move(made.device);
    controls_ = device_ ? made.controls : nullptr;
    return device_.get();
  }
  void Destroy() {
    controls_ = nullptr;
    device_.reset();
  }

  explicit operator bool() const { return device_ != nullptr; }
  CCameraDevice* operator->() const { return device_.get(); }
  CCameraDevice& operator*() const { return *device_; }
  Controls& Sensor() const { return *controls_; }

 private:
  const Factory factory_;
  std::unique_ptr<CCameraDevice> device_;
  Controls* controls_ = nullptr;
};

}  // namespace drivers
