#include "j_watch.h"
