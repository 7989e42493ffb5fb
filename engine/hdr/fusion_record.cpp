/*
 * Provides the storage behind the de-ghost table that both fusions index.
 */
#include "hdr/fusion_record.h"

int16_t MP_DeGhostTable[65536] = {};
