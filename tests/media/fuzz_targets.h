// Fuzz targets of the media client (see fuzz_targets.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

int media_fuzz_rtsp(const uint8_t* data, size_t size);
int media_fuzz_sdp(const uint8_t* data, size_t size);
int media_fuzz_rtp(const uint8_t* data, size_t size);
int media_fuzz_sps(const uint8_t* data, size_t size);
