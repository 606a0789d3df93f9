#pragma once

namespace tavrin {

// Whether something on this desktop would show the tray icon: a StatusNotifier host behind the
// watcher on the session bus or, without a watcher, an XEmbed system tray on the default screen.
bool tray_host_present();

// Whether a StatusNotifier watcher owns its name on the session bus.
bool status_notifier_watcher_present();

}  // namespace tavrin
