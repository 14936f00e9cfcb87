#include "j_io.h"
