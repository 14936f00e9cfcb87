#include "j_netio.h"
