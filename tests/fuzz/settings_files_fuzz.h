#pragma once
// The settings readers that share one fuzz target: each takes the bytes of one file.

#include <QString>

#include <cstddef>
#include <cstdint>

// A path of that name in the fuzzer's own temporary folder.
QString SettingsFuzzPath(const QString &name);
// Writes the input as the file of that name there; its path, empty when it cannot be written.
QString SettingsFuzzWriteFile(const QString &name, const uint8_t *data, size_t size);

int FuzzBrushSettingsFile(const uint8_t *data, size_t size);
int FuzzSubTypeListsFile(const uint8_t *data, size_t size);
int FuzzMaskDisplaySettingsFile(const uint8_t *data, size_t size);
int FuzzRawDevelopmentSettingsFile(const uint8_t *data, size_t size);
int FuzzPainterProjectSettingsFile(const uint8_t *data, size_t size);
int FuzzOptionsFile(const uint8_t *data, size_t size);
int FuzzRawModuleProjectFile(const uint8_t *data, size_t size);
int FuzzStencilCorrectionFile(const uint8_t *data, size_t size);
int FuzzRawModuleProfileFile(const uint8_t *data, size_t size);
int FuzzAddonDescriptionFile(const uint8_t *data, size_t size);
int FuzzBatchSaveFormatFile(const uint8_t *data, size_t size);
int FuzzColorLayerSetFile(const uint8_t *data, size_t size);
