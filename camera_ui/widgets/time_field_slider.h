// The optional slider of the exposure-time control: a sunken channel with a
// round thumb whose length is split in three thirds (milliseconds, seconds
// below a minute, whole minutes up to the time field's minutes limit).
// Dragging the thumb or moving it with the keys writes its time into the time
// field and tells the control (WM_TIMECHANGE); SyncFromTime moves the thumb to
// the field's time, also while the slider is hidden.
#pragma once

#include <QAbstractSlider>

#include "camera_ui/core/exposure_time_rules.h"
#include "platform/wintypes.h"

class CTimeFieldEdit;

class CTimeFieldSlider : public QAbstractSlider {
 public:
  explicit CTimeFieldSlider(QWidget* parent = nullptr);

  void SetTimeEdit(CTimeFieldEdit* edit) { edit_ = edit; }
  // 0 stands for the system's button colours.
  void SetThumbColours(COLORREF thumb, COLORREF pressed_thumb);
  void SetChannelColour(COLORREF colour);

  // The thumb to the time field's time.
  void SyncFromTime();
  // The time the thumb stands for, into the cache.
  void TimeFromThumb();
  // The cached time into the time field, part by part; the field's selected
  // part is kept.
  void WriteTimeToEdit();

  const camera_ui::TimeParts& CachedTime() const { return cached_; }

  // The geometry the thirds are measured on.
  QRect ChannelRect() const;
  QRect ThumbRect() const;
  // The channel's width minus the thumb's.
  double UsableLength() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int ValueAtThumbLeft(int thumb_left) const;
  // A move by the user: the thumb's time into the field, and the control told.
  void OnThumbMoved();
  int MinutesLimit() const;

  COLORREF thumb_colour_ = 0;
  COLORREF pressed_thumb_colour_ = 0;
  COLORREF channel_colour_ = 0;
  CTimeFieldEdit* edit_ = nullptr;
  camera_ui::TimeParts cached_{0, 0, 1};
  bool dragging_ = false;
  int drag_offset_ = 0;
};
