// Start and stop of the device client library while the program is built
// without it: nothing to start.
#include "app/SdkStart.h"

int vmx_net_init(void) { return 0; }
int vmx_net_uninit(void) { return 0; }
