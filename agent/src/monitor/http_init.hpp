#pragma once

namespace tavrin {

// Initialises the HTTP library for the whole process. Call once from main before any other
// thread starts (later calls do nothing).
void init_http_once();

}  // namespace tavrin
