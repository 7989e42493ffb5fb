#pragma once
// Constants of the camera-shake sharpening operators, set at engine start-up.

// Entries of the shake path table.
extern int MP_CameraShakeTableSize;
// Divisor of the shake path.
extern int MP_CameraShakeDivisor;
