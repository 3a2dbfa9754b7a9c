// Window timers: a Qt timer per (window, id) delivering MSG_TIMER.
#include <QTimer>

#include "platform/ui/app.h"
#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

namespace {
void Retire(QTimer* t) {
  // The timer may be the one whose timeout is running right now: delete it later.
  t->stop();
  t->deleteLater();
}
}  // namespace

bool SetWindowTimer(WindowHandle window, int id, unsigned milliseconds) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return false;
  auto it = rec->timers.find(id);
  if (it != rec->timers.end()) {
    Retire(it->second);
    rec->timers.erase(it);
  }
  auto* t = new QTimer();
  t->setInterval(int(std::min<unsigned>(milliseconds, 0x7FFFFFFF)));
  QObject::connect(t, &QTimer::timeout, t, [window, id]() {
    if (!DeliveryAllowed(window)) return;  // a progress pump runs: this tick is dropped
    if (FindRecord(window)) SendWindowMessage(window, MSG_TIMER, WParam(id), 0);
  });
  t->start();
  rec->timers[id] = t;
  return true;
}

bool KillWindowTimer(WindowHandle window, int id) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return false;
  auto it = rec->timers.find(id);
  if (it == rec->timers.end()) return false;
  Retire(it->second);
  rec->timers.erase(it);
  return true;
}

void KillAllTimers(WindowRecord* rec) {
  for (auto& [id, t] : rec->timers) Retire(t);
  rec->timers.clear();
}
