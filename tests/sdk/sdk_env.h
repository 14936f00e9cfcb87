#pragma once

#include "sim/dns_responder.h"

// The name server the library was pointed at (loopback).
extern sim::DnsResponder* g_dns;
