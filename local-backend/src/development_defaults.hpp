#pragma once

namespace tavrin::backend {

// Build settings (see local-backend/CMakeLists.txt): the anonymous key the agent is built with
// and the development secret that signed it. For local runs and tests only.
extern const char* const kDefaultAnonKey;
extern const char* const kDefaultJwtSecret;

}  // namespace tavrin::backend
