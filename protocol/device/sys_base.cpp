// Version, base configuration and time parameters.
#include "protocol/device/sys_base.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// There is one row per struct field, in struct order: DevType as a 32-bit integer and each char
// array as a text element.
PT_TABLE(kNetDevParamVersion, NET_DEV_PARAM_VERSION_T,
         PT_I32(DevType),
         PT_TEXT(ProductName),
         PT_TEXT(SerialNo),
         PT_TEXT(SoftwareVer),
         PT_TEXT(SoftwareDate),
         PT_TEXT(DspSoftwareVer),
         PT_TEXT(DspSoftwareDate),
         PT_TEXT(PanelVer),
         PT_TEXT(HardwareVer),
         PT_TEXT(CompanyName),
         PT_TEXT(CompanyAddr));

// These are the rows of the NvrCfg group that kNetDevParamBaseCfg nests. Res is coded as bytes,
// not text.
PT_TABLE(kNetDevNvrCfg, NET_DEV_NVR_CFG_T,
         PT_I32(DevIRId),
         PT_U8(StandbyTime),
         PT_U8(BootGuide),
         PT_U8(MainVideoOut),
         PT_U8(MainResolution),
         PT_U8(AuxEnable),
         PT_U8(AuxResolution),
         PT_U8(UdpCapStream),
         PT_BYTES(Res));  // one reserved byte, "AA==" when zero

// NvrCfg is carried as a nested element whose children come from kNetDevNvrCfg. The single-byte
// settings sit on either side of it.
PT_TABLE(kNetDevParamBaseCfg, NET_DEV_PARAM_BASECFG_T,
         PT_TEXT(DevName),
         PT_U8(Language),
         PT_U8(VideoMode),
         PT_U8(RecordRecycle),
         PT_U8(VoMode),
         PT_GROUP(NvrCfg, kNetDevNvrCfg),
         PT_U8(InVolume),
         PT_U8(OutVolume),
         PT_U8(GSensorLevel),
         PT_U8(AudioTipsMask));

// This table is not static. The header declares it extern, so other code can code a clock with
// these same nine rows.
PT_TABLE(kNetDevParamTime, NET_DEV_PARAM_TIME_T,
         PT_I32(Zone),
         PT_U16(Year),
         PT_U8(Month),
         PT_U8(Date),
         PT_U8(Hour),
         PT_U8(Minute),
         PT_U8(Second),
         PT_U8(Day),
         PT_I32(MilliSec));

PT_DEVICE_KINDS(SYS_BASE_KINDS);

// Registers the version, base configuration and time kinds, ids 1 to 3.
void pt_register_sys_version_time() { PT_REGISTER_KINDS(SYS_BASE_KINDS); }
