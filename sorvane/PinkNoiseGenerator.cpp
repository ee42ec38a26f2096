#include "sorvane/PinkNoiseGenerator.h"
