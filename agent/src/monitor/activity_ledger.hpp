#pragma once

#include <mutex>
#include <string_view>

#include "monitor/activity.hpp"

namespace tavrin::monitor {

// The running totals, shared by the tick thread, which records, and the upload worker, which
// takes a batch and says whether the backend accepted it. Ticks recorded while an upload is in
// flight go to fresh totals; a batch that was not accepted is merged back in front of them, so
// the next upload sends everything not yet accepted, and each second only once.
class ActivityLedger {
  public:
    void record(std::string_view key, std::string_view title);

    // True when nothing is waiting to be accepted (neither recorded nor in flight).
    bool empty() const;

    // Moves the totals into the upload in flight and returns a copy of them. An upload that
    // was never ended counts as not accepted and is part of the new one.
    ActivityMap begin_upload();
    void end_upload(bool accepted);

    // Everything not yet accepted: the upload in flight followed by the ticks since.
    ActivityMap unaccepted() const;

  private:
    mutable std::mutex mutex_;
    ActivityMap recorded_;
    ActivityMap in_flight_;
};

}  // namespace tavrin::monitor
