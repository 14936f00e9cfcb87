// Start and stop of the device client library, as the main window calls them.
#pragma once

int vmx_net_init(void);
int vmx_net_uninit(void);
