/*
 * Defines the shared search settings record, starting with its header defaults.
 */
#include "core/stencil_settings.h"

MP_StencilSearchSettingsRecord MP_StencilSearchSettings;
