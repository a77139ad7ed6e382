/*
 * Subscribes once, in the constructor, to logind's sleep signal and posts a message to the target
 * for each delivery.
 */
#include "app/power_events.h"

#include <QDBusConnection>

#include "app/main_frame.h"
#include "ui/framework/window_messages.h"

PowerEvents::PowerEvents(HWND target) : target_(target) {
  QDBusConnection bus = QDBusConnection::systemBus();
  // listening_ then keeps its false default, so IsListening() tells the caller no signal will
  // come.
  if (!bus.isConnected())
    return;
  listening_ = bus.connect(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
}

void PowerEvents::OnPrepareForSleep(bool start) {
  PostMessage(target_, ui::WM_POWERBROADCAST, start ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC, 0);
}
