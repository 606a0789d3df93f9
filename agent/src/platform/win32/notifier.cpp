#include "platform/notifier.hpp"

namespace tavrin {
namespace {

// Windows shows desktop notifications as toasts through the WinRT notification API, which this
// toolchain does not provide. Until the Windows shell is built with the Windows SDK, notifications
// are accepted and dropped: the command that shows them reports no error either way.
class DroppingNotifier final : public Notifier {
  public:
    void show(std::string, std::string) override {}
};

}  // namespace

std::unique_ptr<Notifier> make_notifier(std::string, std::string) {
    return std::make_unique<DroppingNotifier>();
}

}  // namespace tavrin
