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
