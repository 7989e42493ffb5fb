#pragma once
// The settings readers that share one fuzz target: each takes the bytes of one file.

#include <cstddef>
#include <cstdint>

int FuzzBrushSettingsFile(const uint8_t *data, size_t size);
int FuzzSubTypeListsFile(const uint8_t *data, size_t size);
int FuzzMaskDisplaySettingsFile(const uint8_t *data, size_t size);
int FuzzRawDevelopmentSettingsFile(const uint8_t *data, size_t size);
