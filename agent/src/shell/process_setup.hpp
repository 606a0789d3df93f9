#pragma once

namespace tavrin::shell {

// Makes the process safe to run detached from a terminal: closed standard descriptors are
// reopened on /dev/null, SIGPIPE is ignored and standard output is line-buffered.
void prepare_process();

}  // namespace tavrin::shell
