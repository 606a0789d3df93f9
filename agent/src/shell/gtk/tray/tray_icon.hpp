#pragma once

#include <memory>

namespace tavrin {

// The tray icon with its menu, alive as long as this value. Destroying it removes the icon from
// the tray and deletes its private image file.
class TrayIcon {
  public:
    struct Parts;
    explicit TrayIcon(std::unique_ptr<Parts> parts);
    TrayIcon(TrayIcon&&) noexcept;
    TrayIcon& operator=(TrayIcon&&) noexcept;
    ~TrayIcon();

  private:
    std::unique_ptr<Parts> parts_;
};

}  // namespace tavrin
