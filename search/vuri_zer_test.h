// Seams of the search library for test code only: none of them is reachable
// from the program's settings.
#pragma once

#include <string>
#include <vector>

namespace vuri_zer_test {

// Runs the library's clock and its one-second timer `scale` times faster, so
// that 3-second windows take 3/scale seconds. Only while the library is
// stopped; 1 restores real time.
void set_time_scale(unsigned scale);
// Only adapters with these names are opened; an empty list lifts the
// restriction.
void set_adapter_filter(const std::vector<std::string>& names);
// File names tried when binding the capture library; empty restores the
// default names.
void set_capture_library_names(const std::vector<std::string>& names);
// The transport value in force (1 raw Ethernet, 2 UDP multicast).
int transport();
// Adapters opened by the running library (0 when stopped).
int adapter_count();
// The id of opened adapter `i` ("" when there is none).
std::string adapter_id(int i);
// The search port the running library writes into its requests.
int group_port();

}  // namespace vuri_zer_test
