// One registration function per platform message family.
// pt_register_all_messages calls them in this order; each registers the
// kinds of its family in the registry (see protocol/device/README.md).
#pragma once

// Management centre.
void pt_register_mc_session();      // centre parameters, login server, login, logout, keepalive
void pt_register_mc_admin();        // next id, backup, recovery, audit, update, unique file, existence
void pt_register_mc_machine();      // machine and run-time information
void pt_register_mc_accounts();     // verification codes, user accounts, user devices, P2P
void pt_register_mc_services();     // host services and machine control
void pt_register_mc_netifs();       // network interfaces, addresses, bonding, WAN address
void pt_register_mc_servers();      // server configuration of the centre host
void pt_register_mc_areas();        // areas
void pt_register_mc_roles();        // roles
void pt_register_mc_departments();  // departments
void pt_register_mc_users();        // users
void pt_register_mc_user_tree();    // a user's areas, devices and channels
void pt_register_mc_cascade();      // cascading of centres

// Devices and servers.
void pt_register_ds_devices();   // devices of an area, add, change, delete, look up
void pt_register_ds_search();    // device search through a gateway, batch add
void pt_register_ds_channels();  // channels of a device
void pt_register_ds_mds();       // media distribution servers
void pt_register_ds_mss();       // media storage servers
void pt_register_ds_policies();  // record policies
void pt_register_ds_disks();     // storage hard disks, alarm recording
void pt_register_ds_records();   // recordings, IP-SAN
void pt_register_ds_agw();       // access gateways
void pt_register_ds_media();     // media URL, channel parameters, URL path

// Events and display.
void pt_register_ev_notices();       // system and alarm notices, operation log, stored notices
void pt_register_ev_alarm_sources(); // alarm sources
void pt_register_ev_linkage();       // alarm linkage channels, alarm video notice
void pt_register_ev_tvwalls();       // TV walls, screens, decoders and their channels
void pt_register_ev_divisions();     // division layouts, screen state and control
void pt_register_ev_tours();         // tours
void pt_register_ev_groups();        // screen groups and their screens
void pt_register_ev_group_steps();   // steps of screen groups
void pt_register_ev_tour_groups();   // tour groups of roles and users, stopping a division
void pt_register_ev_maps();          // electronic maps
