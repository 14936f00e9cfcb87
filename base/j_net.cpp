#include "j_net.h"
