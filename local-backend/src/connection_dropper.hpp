#pragma once

#include <string>

namespace tavrin::backend {

// Shuts down the server-side socket of the connection from `peer_addr`:`peer_port` to our
// `local_port`, so that the client sees the connection close without any response. The HTTP
// library keeps owning (and later closes) the descriptor.
bool drop_connection(const std::string& peer_addr, int peer_port, int local_port);

}  // namespace tavrin::backend
