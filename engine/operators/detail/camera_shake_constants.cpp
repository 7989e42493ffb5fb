/*
 * Sets the start values of two mutable camera-shake globals.
 */
#include "operators/detail/camera_shake_constants.h"

int MP_CameraShakeTableSize = 50;
int MP_CameraShakeDivisor = 93;
