#pragma once
// Whether a network line can be reached, for the port watcher: the counterpart of
// a device node appearing in /dev. A network name counts as present until a
// connection to it failed or dropped; from then on it is absent until a probe
// connects again, which the watcher reports as an arrival (the console then offers
// it like a new adapter).
//
// Probes are cheap and gentle: a non-blocking connect started at one watcher poll
// and looked at in later ones (never waiting), closed as soon as it succeeds, at
// most one per name at a time, 1 s after the loss and then ever less often (up to
// every 16 s) while the host stays away. Names are compared as given.
//
// Threads: the network ports mark lines from the link engine's threads and the
// user-interface thread; the watcher asks on its own thread. One mutex guards all.

#include <string>

namespace velmora {

// A connection to `name` was made (Open succeeded).
void MarkNetworkLineReachable(const std::string& name);
// A connection to `name` could not be made or has dropped.
void MarkNetworkLineLost(const std::string& name);

// False while `name` is known to be unreachable; each call moves its probe along.
bool NetworkLinePresent(const std::string& name);

// Forgets every line (tests).
void ResetNetworkLines();

}  // namespace velmora
