// A set of camera ids, for the tables that say which ids an export serves.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace camera_api {

class CameraIdSet {
 public:
  constexpr CameraIdSet(std::initializer_list<int> ids) {
    for (int id : ids)
      bits_ |= Bit(id);
  }

  constexpr bool Contains(int id) const { return (bits_ & Bit(id)) != 0; }

  constexpr CameraIdSet operator|(CameraIdSet other) const {
    CameraIdSet result = *this;
    result.bits_ |= other.bits_;
    return result;
  }

  constexpr CameraIdSet Without(std::initializer_list<int> ids) const {
    CameraIdSet result = *this;
    for (int id : ids)
      result.bits_ &= ~Bit(id);
    return result;
  }

 private:
  static constexpr std::uint64_t Bit(int id) {
    return id >= 0 && id < 64 ? std::uint64_t{1} << id : 0;
  }
  std::uint64_t bits_ = 0;
};

// The 28 ids whose model has a driver library.
inline constexpr CameraIdSet kModelIds{1,  3,  4,  8,  10, 11, 12, 13, 14, 16, 17, 18, 21, 23,
                                       24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};

}  // namespace camera_api
