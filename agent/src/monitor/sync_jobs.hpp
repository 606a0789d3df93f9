#pragma once

namespace tavrin::monitor {

// Where a tick hands the network work that falls due (the classification refresh, the flush).
class SyncJobs {
  public:
    virtual ~SyncJobs() = default;
    virtual void request_refresh() = 0;
    virtual void request_flush() = 0;
};

}  // namespace tavrin::monitor
