// The main loop: timers, waiting for events or the next deadline, and quitting.
#include "platform/app.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <thread>

#include "display/app_impl.h"
#include "input/gamepad.h"

namespace plat {

// --- Timers ---

int App::AddTimer(double intervalSeconds, std::function<void()> fn) {
  Impl& m = *impl_;
  Impl::Timer t;
  t.id = m.nextTimerId++;
  t.interval = std::max(0.001, intervalSeconds);
  t.next = m.Now() + t.interval;
  t.fn = std::move(fn);
  m.timers.push_back(std::move(t));
  return m.timers.back().id;
}

void App::SetTimerInterval(int id, double intervalSeconds) {
  for (auto& t : impl_->timers)
    if (t.id == id) {
      t.interval = std::max(0.001, intervalSeconds);
      t.next = impl_->Now() + t.interval;
    }
}

void App::SetTimerEnabled(int id, bool on) {
  for (auto& t : impl_->timers)
    if (t.id == id) {
      if (on && !t.enabled) t.next = impl_->Now() + t.interval;
      t.enabled = on;
    }
}

void App::DelayTimer(int id, double secondsFromNow) {
  for (auto& t : impl_->timers)
    if (t.id == id) t.next = std::max(t.next, impl_->Now() + secondsFromNow);
}

void App::SetTimerGate(int id, std::function<bool()> runs) {
  for (auto& t : impl_->timers)
    if (t.id == id) {
      t.gate = std::move(runs);
      t.closed = false;
    }
}

namespace {

// Moves a timer's beat on past `until`: the beats up to then found its gate closed.
void SkipBeats(App::Impl::Timer& t, double until) {
  if (t.next <= until) t.next += (std::floor((until - t.next) / t.interval) + 1) * t.interval;
}

}  // namespace

bool App::Impl::TimerOpen(Timer& t, double now) {
  if (!t.gate) return true;
  // Closed when last asked, before the wait: the beats during the wait found it so too.
  if (t.closed) SkipBeats(t, wokeAt);
  t.closed = !t.gate();
  if (t.closed) SkipBeats(t, now);
  return !t.closed;
}

void App::RunDueTimers() {
  Impl& m = *impl_;
  double now = m.Now();
  // By index: a callback may add timers.
  for (size_t i = 0; i < m.timers.size(); ++i) {
    if (!m.timers[i].enabled || !m.TimerOpen(m.timers[i], now) || now < m.timers[i].next) continue;
    Impl::Timer& t = m.timers[i];
    // Rescheduled before the call, so the callback's own DelayTimer wins.
    t.next = (now - t.next >= t.interval) ? now + t.interval : t.next + t.interval;
    auto fn = t.fn;
    if (fn) fn();
    if (m.quit) return;
  }
}

double App::Impl::NextDeadline() {
  const double now = Now();
  double best = 1e300;
  for (auto& t : timers)
    if (t.enabled && TimerOpen(t, now)) best = std::min(best, t.next);
  return best;
}

// --- Closing ---

namespace {

// Close signals that arrived; the handler only counts them, the loop takes them.
std::atomic<int> closeSignals{0};
// The shut-down's writes: running (a CloseSignalHold lives), done once, and the status a
// signal that came before they were done asks the program to end with (0: none).
std::atomic<int> holds{0}, exitStatus{0};
std::atomic<bool> writesDone{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
// How long a second signal waits for the first request to write the settings when the loop
// has not got to them yet; the loop takes a signal within a tenth of a second, so only a
// first request that hangs runs into it.
constexpr unsigned kSecondSignalGrace = 2;

void OnCloseSignal(int sig) {
  // The first signal asks. A second one ends the program at once when the settings have been
  // written; before that it waits for them (two seconds at most while they have not begun).
  if (closeSignals.fetch_add(1) == 0) return;
  if (!writesDone.load()) {
    int none = 0;
    exitStatus.compare_exchange_strong(none, 128 + sig);
    if (holds.load() == 0) alarm(kSecondSignalGrace);
    return;
  }
  _exit(128 + sig);
}

// The grace of a second signal is over: the first request hangs before its writes.
void OnGraceOver(int) {
  if (holds.load() == 0 && exitStatus.load() != 0) _exit(exitStatus.load());
}

}  // namespace

CloseSignalHold::CloseSignalHold() { holds.fetch_add(1); }

CloseSignalHold::~CloseSignalHold() {
  if (holds.fetch_sub(1) != 1) return;
  writesDone.store(true);
  if (int status = exitStatus.load()) _exit(status);
}

void InstallCloseSignals() {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;  // nohup and the like
    struct sigaction sa {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
  }
  struct sigaction sa {};
  sa.sa_handler = OnGraceOver;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &sa, nullptr);
}

void App::Impl::RequestClose() {
  if (closing) _exit(0);  // the shut-down already runs: this request ends it at once
  closePending = true;
}

void App::Impl::TakeSignals() {
  int n = closeSignals.load();
  if (n > signalsTaken) {
    signalsTaken = n;
    RequestClose();
  }
}

bool App::CloseRequested() const { return impl_->closePending; }

// --- Loop ---

void App::Impl::WaitEvents(App& app, double seconds) {
  SDL_Event e;
  if (options.clock) {
    while (!quit && SDL_PollEvent(&e)) Handle(app, e);
    if (seconds > 0) options.clock->Sleep(seconds);
    wokeAt = Now();
    return;
  }
  // A signal does not wake SDL's wait: never wait longer than this for one.
  constexpr double kLongestWait = 0.1;
  TakeSignals();
  if (closePending) return;
  if (xwait.Attached()) {
    // One sleep to the deadline (a signal ends it too), then SDL is asked once for what came.
    // SDL reads a pad only when asked: while one is plugged in it is asked every millisecond,
    // as SDL's own wait does.
    constexpr double kPadPoll = 0.001;
    const bool pads = SDL_NumJoysticks() > 0;
    double wait = std::min(seconds, kLongestWait);
    if (wait > kPadPoll && pads) wait = kPadPoll;
    // Without a sleep (a timer due, events queued already) SDL is asked in any case.
    bool slept = false, input = true;
    if (wait > 0 && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      slept = true;
      input = xwait.Sleep(wait);
    }
    wokeAt = Now();
    if (slept && input) lastInput = wokeAt;
    // Each ask also does SDL's timed work: a focus change it holds back for a moment, the pad
    // monitors, the screen saver. A wake with nothing come in skips it, unless input came in
    // the last half second (its follow-ups: the focus, an input method's text) or a game
    // frame has passed since the last ask.
    constexpr double kAfterInput = 0.5, kAskEvery = 0.04;
    if (input || pads || wokeAt - lastInput < kAfterInput || wokeAt - lastPump >= kAskEvery) {
      SDL_PumpEvents();
      lastPump = wokeAt;
    }
    while (!quit && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(app, e);
    TakeSignals();
    return;
  }
  // Without X11 SDL waits. Events are waited for in whole milliseconds, which would wake a
  // timer up to a millisecond late and let the frames drift; the last stretch before a
  // deadline is slept precisely.
  constexpr double kPrecise = 0.002;
  if (seconds > kPrecise) {
    int ms = int(std::floor((std::min(seconds, kLongestWait) - kPrecise / 2) * 1000.0));
    const bool got = SDL_WaitEventTimeout(&e, std::max(ms, 1));
    wokeAt = Now();
    if (got) Handle(app, e);
  } else if (seconds > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    wokeAt = Now();
  }
  while (!quit && SDL_PollEvent(&e)) Handle(app, e);
  TakeSignals();
}

void App::Run() {
  Impl& m = *impl_;
  m.quit = false;
  while (!m.quit) {
    if (m.closePending && !m.closing) {
      m.closePending = false;
      m.closing = true;
      if (onCloseRequest) onCloseRequest();
      else m.quit = true;
      continue;
    }
    RunDueTimers();
    if (m.quit) break;
    Present();
    m.WaitEvents(*this, m.NextDeadline() - m.Now());
  }
}

void App::Quit() { impl_->quit = true; }
bool App::Quitting() const { return impl_->quit; }

void App::PumpEvents() {
  if (!impl_->videoUp) return;
  impl_->WaitEvents(*this, 0);
}

}  // namespace plat
