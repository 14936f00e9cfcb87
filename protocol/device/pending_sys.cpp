// Device parameter families whose tables are not in the tree yet: they
// register nothing. A family's own file replaces its line here.
#include "protocol/device/families.h"

void pt_register_sys_network() {}
void pt_register_sys_wireless() {}
void pt_register_sys_ntp() {}
void pt_register_sys_power() {}
void pt_register_sys_pppoe() {}
void pt_register_sys_ftp_mail() {}
void pt_register_sys_upnp_ddns() {}
void pt_register_sys_alarmhost_platform() {}
void pt_register_sys_onvif_report() {}
