// Device message families whose tables are not in the tree yet: they
// register nothing. A family's own file replaces its line here.
#include "protocol/device/families.h"

void pt_register_dev_capabilities() {}
void pt_register_dev_control() {}
void pt_register_dev_alarm() {}
void pt_register_dev_ptz() {}
void pt_register_dev_query() {}
void pt_register_dev_nvr() {}
void pt_register_dev_decoder() {}
void pt_register_dev_platform() {}
