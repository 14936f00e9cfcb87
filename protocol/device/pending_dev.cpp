// Device message families whose tables are not in the tree yet: they
// register nothing. A family's own file replaces its line here.
#include "protocol/device/families.h"

void pt_register_dev_platform() {}
