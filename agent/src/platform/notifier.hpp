#pragma once

#include <memory>
#include <string>

namespace tavrin {

// Desktop notifications. show() returns at once; the notification is displayed afterwards,
// and a failure to display it is not reported.
class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void show(std::string title, std::string body) = 0;
};

// `app_name` is the product name, `app_id` the application identifier.
std::unique_ptr<Notifier> make_notifier(std::string app_name, std::string app_id);

}  // namespace tavrin
