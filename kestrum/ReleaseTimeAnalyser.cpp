#include "kestrum/ReleaseTimeAnalyser.h"
