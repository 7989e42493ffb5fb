#pragma once
// Search settings of the stencil source search, chosen by quality level.

struct MP_StencilSearchSettingsRecord {
    int ringCount = 5;             // sample rings around the disc centre
    float innerRingFactor = 0.75f; // innermost ring radius as a factor of the disc radius
    float outerRingFactor = 1.0f;  // outermost ring radius as a factor of the disc radius
    float sampleDensity = 0.25f;   // sample spokes per pixel of ring circumference
};
extern MP_StencilSearchSettingsRecord MP_StencilSearchSettings;
