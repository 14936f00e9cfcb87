#include "j_hlio.h"
