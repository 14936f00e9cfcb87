// One registration function per message family. pt_register_all_messages
// calls them in this order; each registers the kinds of its family in the
// registry (see README.md).
#pragma once

// Device messages.
void pt_register_dev_session();       // login, logout, keepalive
void pt_register_dev_capabilities();  // capabilities
void pt_register_dev_control();       // device control, device state, disk formatting
void pt_register_dev_alarm();         // alarm subscription and submission
void pt_register_dev_ptz();           // PTZ control, manual snapshot, media URL
void pt_register_dev_query();         // record, picture and log queries, file deletion
void pt_register_dev_nvr();           // recorder device list, division-mode query
void pt_register_dev_decoder();       // decoder screens, TV-wall play, decoder binding
void pt_register_dev_platform();      // platform registration

// Device parameter messages, system.
void pt_register_sys_version_time();      // version, base configuration, time
void pt_register_sys_users();             // users
void pt_register_sys_network();           // network interfaces and service ports
void pt_register_sys_wireless();          // wireless access points and configuration
void pt_register_sys_ntp();               // network time
void pt_register_sys_power();             // power, sports camera, automatic reboot
void pt_register_sys_pppoe();             // PPPoE, PPP and dial-up
void pt_register_sys_ftp_mail();          // FTP upload and mail
void pt_register_sys_upnp_ddns();         // UPnP and dynamic DNS
void pt_register_sys_alarmhost_platform();  // alarm host, management centre, SIP platform
void pt_register_sys_onvif_report();      // ONVIF and active report

// Device parameter messages, video.
void pt_register_vid_image();     // video-input effect, camera, camera module, day and night
void pt_register_vid_output();    // recorder channel, video output, floor display
void pt_register_vid_encode();    // encoding parameters, rate control
void pt_register_vid_overlay();   // overlay, OSD, regions of interest
void pt_register_vid_optics();    // image stabilisation, twin lens

// Device parameter messages, alarms and PTZ.
void pt_register_alm_video();      // motion, video loss, masking, PIR
void pt_register_alm_io();         // alarm input, alarm output, linkage, exceptions
void pt_register_alm_record();     // record and snapshot schedules, physical disks
void pt_register_ptz_tour();       // presets, cruises, patterns, park action
void pt_register_ptz_serial();     // PTZ time tasks, PTZ settings, serial ports
void pt_register_ivs_analytics();  // AVD, PEA and OSC, CPC
