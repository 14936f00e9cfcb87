#include "j_netbuf.h"
