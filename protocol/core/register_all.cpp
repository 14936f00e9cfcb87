// The registration table: every family registers its kinds, in this order.
#include <mutex>

#include "protocol/device/families.h"
#include "protocol/platform/families.h"
#include "protocol/protocol.h"

namespace {
using RegisterFamily = void (*)();

constexpr RegisterFamily kFamilies[] = {
    // Device messages.
    pt_register_dev_session,
    pt_register_dev_capabilities,
    pt_register_dev_control,
    pt_register_dev_alarm,
    pt_register_dev_ptz,
    pt_register_dev_query,
    pt_register_dev_nvr,
    pt_register_dev_decoder,
    pt_register_dev_platform,
    // Device parameter messages, system.
    pt_register_sys_version_time,
    pt_register_sys_users,
    pt_register_sys_network,
    pt_register_sys_wireless,
    pt_register_sys_ntp,
    pt_register_sys_power,
    pt_register_sys_pppoe,
    pt_register_sys_ftp_mail,
    pt_register_sys_upnp_ddns,
    pt_register_sys_alarmhost_platform,
    pt_register_sys_onvif_report,
    // Device parameter messages, video.
    pt_register_vid_image,
    pt_register_vid_output,
    pt_register_vid_encode,
    pt_register_vid_overlay,
    pt_register_vid_optics,
    // Device parameter messages, alarms and PTZ.
    pt_register_alm_video,
    pt_register_alm_io,
    pt_register_alm_record,
    pt_register_ptz_tour,
    pt_register_ptz_serial,
    pt_register_ivs_analytics,
    // Platform messages, management centre.
    pt_register_mc_session,
    pt_register_mc_admin,
    pt_register_mc_machine,
    pt_register_mc_accounts,
    pt_register_mc_services,
    pt_register_mc_netifs,
    pt_register_mc_servers,
    pt_register_mc_areas,
    pt_register_mc_roles,
    pt_register_mc_departments,
    pt_register_mc_users,
    pt_register_mc_user_tree,
    pt_register_mc_cascade,
    // Platform messages of devices and servers.
    pt_register_ds_devices,
    pt_register_ds_search,
    pt_register_ds_channels,
    pt_register_ds_mds,
    pt_register_ds_mss,
    pt_register_ds_policies,
    pt_register_ds_disks,
    pt_register_ds_records,
    pt_register_ds_agw,
    pt_register_ds_media,
    // Platform messages, events and display.
    pt_register_ev_notices,
    pt_register_ev_alarm_sources,
    pt_register_ev_linkage,
    pt_register_ev_tvwalls,
    pt_register_ev_divisions,
    pt_register_ev_tours,
    pt_register_ev_groups,
    pt_register_ev_group_steps,
    pt_register_ev_tour_groups,
    pt_register_ev_maps,
};
}  // namespace

// Registers once per process; later calls find the table filled.
void pt_register_all_messages() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (RegisterFamily f : kFamilies) f();
  });
}
