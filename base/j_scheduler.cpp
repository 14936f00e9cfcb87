#include "j_scheduler.h"
